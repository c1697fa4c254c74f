#pragma once

#include <optional>
#include <string>

#include "KelvoCore/Support/Date.hpp"

namespace kelvo {

// How cloud sync stands, as the sync status line shows it. Two states are equal when their kind and
// payload are (dates compare exactly).
class SyncStatusState {
public:
    enum class Kind { accountUnavailable, exchangeFailure, lastExchange, waiting, newDeviceID, disabled, checking, enabled };

    static SyncStatusState accountUnavailable(std::string reason) { return {Kind::accountUnavailable, std::move(reason), {}}; }
    static SyncStatusState exchangeFailure(std::string reason) { return {Kind::exchangeFailure, std::move(reason), {}}; }
    static SyncStatusState lastExchange(Date end) { return {Kind::lastExchange, {}, end}; }
    // Exchanges succeed, but changes of other computers wait for files not in the folder yet.
    static SyncStatusState waiting(int files) { return {Kind::waiting, {}, {}, files}; }
    // Exchanges succeed, after this computer found its sync files written by another one with its
    // device id (a copied home folder) and moved to a new id.
    static SyncStatusState newDeviceID(Date end) { return {Kind::newDeviceID, {}, end}; }
    static SyncStatusState disabled() { return {Kind::disabled, {}, {}}; }
    static SyncStatusState checking() { return {Kind::checking, {}, {}}; }
    static SyncStatusState enabled() { return {Kind::enabled, {}, {}}; }

    Kind kind() const { return kind_; }
    // The reason of an unavailable account or a failed exchange; empty otherwise.
    const std::string& reason() const { return reason_; }
    // The end of the last exchange; absent for every other kind.
    std::optional<Date> exchangeEnd() const { return kind_ == Kind::lastExchange ? std::optional<Date>(end_) : std::nullopt; }

    std::string label() const;

    // The time of day alone, in the system's short time style, locale and zone (not the
    // application's zone), e.g. "14:05".
    static std::string shortTime(Date date);

    bool operator==(const SyncStatusState&) const = default;

private:
    SyncStatusState(Kind kind, std::string reason, Date end, int files = 0)
        : kind_(kind), reason_(std::move(reason)), end_(end), files_(files) {}

    Kind kind_;
    std::string reason_;
    Date end_;
    int files_;
};

}  // namespace kelvo
