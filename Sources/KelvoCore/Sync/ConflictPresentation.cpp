/*
 * Turns a conflict group into display summaries and works out which kinds of fields set each
 * version apart. `summaries` takes the payloads out of the group once, then computes dates and
 * labels per version and passes the whole list to `differingFields` with that version's index.
 * There each field is compared with the same field of the other versions through the `same`
 * overloads, and the results are folded into labelled groups. No state is kept between calls.
 */
#include "KelvoCore/Sync/ConflictPresentation.hpp"

#include "KelvoCore/Support/Unicode.hpp"

namespace kelvo {
namespace {

// Fallback for fields that aren't text. Overload resolution prefers the plain functions below on
// an exact match, so strings and optional strings never get here.
template <typename T>
bool same(const T& a, const T& b) {
    return a == b;
}

// Two encodings of one accented letter, composed and decomposed, count as the same text, so they
// raise no difference.
bool same(const std::string& a, const std::string& b) {
    return unicode::canonicallyEqual(a, b);
}

// An absent text differs from a present one, even an empty one; two absent texts are equal.
bool same(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || unicode::canonicallyEqual(*a, *b);
}

// Purged is tested first, so a version that is both purged and has a deletion time gets the purged
// label.
std::optional<std::string> deletedLabel(const EventSyncPayload& payload) {
    if (payload.purged) return "已彻底删除";
    if (payload.deletedAt) return "在回收站";
    return std::nullopt;
}

}  // namespace

std::vector<ConflictVersionSummary> ConflictPresentation::summaries(const ConflictGroup& group,
                                                                    const std::function<Date()>& now,
                                                                    const TimeZone& timeZone,
                                                                    const TimeZone& systemTimeZone,
                                                                    const std::string& localDeviceID) {
    // Built from the candidates in their order, so one index serves both lists in the loop.
    const std::vector<EventSyncPayload> tips = group.tips();
    std::vector<ConflictVersionSummary> result;
    result.reserve(tips.size());
    for (std::size_t index = 0; index < tips.size(); ++index) {
        const EventSyncPayload& payload = tips[index];
        const ConflictCandidate& candidate = group.candidates[index];
        const EventDates dates = payload.dates();
        // Empty when no next date is found, in which case the fixed text below takes the label's
        // place.
        const std::optional<Date> next = dates.nextDate(now(), timeZone);
        result.push_back({
            .revisionID = candidate.revisionID,
            .name = payload.name,
            .dateLabel = next ? dates.dateLabelOn(*next, timeZone) : "支持范围内无下一次",
            .recurrenceLabel = dates.recurrenceLabel(systemTimeZone),
            .notePreview = payload.note,
            .deletedLabel = deletedLabel(payload),
            .purged = payload.purged,
            .isLocalDevice = unicode::canonicallyEqual(candidate.deviceID, localDeviceID),
            .createdAt = candidate.createdAt,
            .differingFields = differingFields(static_cast<std::int64_t>(index), tips),
        });
    }
    return result;
}

std::vector<std::string> ConflictPresentation::differingFields(std::int64_t index,
                                                               const std::vector<EventSyncPayload>& payloads) {
    // The sign is tested before the cast to unsigned, where -1 would become a huge number.
    if (payloads.size() < 2 || index < 0 || static_cast<std::uint64_t>(index) >= payloads.size()) return {};
    const EventSyncPayload& target = payloads[static_cast<std::size_t>(index)];
    // One differing version is enough. With notes "a", "a" and "b", the note group is reported for
    // all three versions, since each has another it disagrees with.
    auto differs = [&](auto field) {
        for (std::size_t other = 0; other < payloads.size(); ++other) {
            if (other != static_cast<std::size_t>(index) && !same(payloads[other].*field, target.*field)) return true;
        }
        return false;
    };
    // Hashes decide alone only if every version has one. If even one lacks it, the icon file and
    // preset are compared instead, because a missing hash would otherwise count as a difference by
    // itself.
    bool everyVersionHasImageHash = true;
    for (const EventSyncPayload& payload : payloads) everyVersionHasImageHash &= payload.iconImageHash.has_value();

    using P = EventSyncPayload;
    const bool iconDiffers = everyVersionHasImageHash
                                 ? differs(&P::iconImageHash)
                                 : differs(&P::iconFile) || differs(&P::presetIconRaw);
    // The order of entries here is the order of the returned labels. A group is listed once
    // however many of its fields differ.
    const std::pair<const char*, bool> groups[] = {
        {"标题", differs(&P::name)},
        {"日期与规则", differs(&P::calendarKindRaw) || differs(&P::targetDate) || differs(&P::lunarMonth) ||
                           differs(&P::lunarDay) || differs(&P::isLeapMonth) || differs(&P::recurrenceRaw) ||
                           differs(&P::dateTimeZoneID)},
        {"进度起点", differs(&P::startDate)},
        {"提醒", differs(&P::reminderEnabled) || differs(&P::reminderHour) || differs(&P::reminderMinute) ||
                     differs(&P::reminderAdvanceDays)},
        {"备注", differs(&P::note)},
        {"图标", iconDiffers},
        {"显示方式", differs(&P::displayUnitRaw) || differs(&P::displayStyleRaw)},
        {"删除状态", differs(&P::deletedAt) || differs(&P::purged)},
    };
    std::vector<std::string> labels;
    for (const auto& [label, differsInGroup] : groups) {
        if (differsInGroup) labels.emplace_back(label);
    }
    return labels;
}

}  // namespace kelvo
