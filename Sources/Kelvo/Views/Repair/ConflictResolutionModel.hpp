#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QImage>
#include <QObject>
#include <QString>

#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/Support/UUID.hpp"
#include "KelvoCore/Sync/ConflictGroup.hpp"
#include "KelvoCore/Sync/ConflictVersionSummary.hpp"
#include "KelvoCore/Sync/EventSyncPayload.hpp"

namespace kelvo {

class AppRouter;
class ViewConflicts;
class ViewStore;

// What an opened version shows of its whole content, line by line.
struct ConflictFullVersion {
    UUID revisionID;
    EventSyncPayload payload;
    QString dateLine;
    // The whole note, or "（无备注）" in place of an empty one.
    QString note;
    bool noteIsEmpty = false;
    QString reminder;
    QString zone;
    QString display;
    // Only for a version with a progress start.
    std::optional<QString> progressStart;
};

// One version's card.
struct ConflictVersionCardLines {
    UUID eventID;
    ConflictVersionSummary summary;
    // "这台电脑" for this computer's version, then the deleted label.
    std::vector<QString> badges;
    QString dateLine;
    bool dateAccent = false;
    // Empty: the card has no note line.
    QString note;
    bool noteAccent = false;
    // "编辑于 <time>", with " · 其他设备" for another computer's version.
    QString origin;
    // "差异：…", empty when the version differs in nothing.
    QString differences;
    // The last card of its group has no divider under it.
    bool last = false;
    // None when the version's content is not among the published groups: no disclosure then.
    std::optional<ConflictFullVersion> full;
};

struct ConflictGroupCard {
    UUID eventID;
    std::vector<ConflictVersionCardLines> versions;
};

// The image row of an opened version: its image, else a line of text.
struct ConflictImageRow {
    std::optional<QImage> image;
    QString text;
};

// Versions' images, decoded at most once per revision id for as long as the view lives: a revision
// never changes its content, so neither does its image.
class ConflictImageCache {
public:
    // Kept at twice the row's 64 points, enough for a 2× screen; a full-size copy per version
    // would cost megabytes each.
    static constexpr int keptSide = 128;

    // The version's image. Bytes that do not decode, or are too large, give none and are remembered
    // as such; missing bytes are asked for again next time, as the image may still arrive.
    std::optional<QImage> image(const UUID& revisionID, const std::function<std::optional<std::string>()>& bytes);
    int decodeCount() const { return decodes_; }

    // Decoded as the icon store admits a day's image (IconStore::validatedImage: its size checked
    // before decoding, under an allocation limit, at most 4,096 pixels a side), so bytes synced
    // from another computer cannot make it build a huge image; none for bytes it refuses.
    static std::optional<QImage> decode(const std::string& bytes);

private:
    std::map<UUID, std::optional<QImage>> decoded_;
    int decodes_ = 0;
};

// The conflict overlay's cards, texts and actions: the days with competing versions as the
// conflicts publish them, and the adoption of one version after a confirmation.
class ConflictResolutionModel : public QObject {
    Q_OBJECT

public:
    ConflictResolutionModel(ViewConflicts& conflicts, ViewStore& store, AppRouter& router, QObject* parent = nullptr);

    const std::vector<ConflictGroupCard>& groups() const { return groups_; }
    bool isEmpty() const { return groups_.empty(); }

    // Looks the image up (and decodes it) only for a version that names one.
    ConflictImageRow imageRow(const ConflictFullVersion& version);
    const ConflictImageCache& imageCache() const { return images_; }

    // Captures the day, the version and the day's competing versions as they are now; opens the
    // confirmation.
    void startAdoption(const UUID& eventID, const ConflictVersionSummary& summary);
    const std::optional<ConflictVersionSummary>& confirming() const { return confirming_; }
    const std::optional<UUID>& confirmingEventID() const { return confirmingEventID_; }
    const std::set<UUID>& confirmingHeads() const { return confirmingHeads_; }
    QString confirmMessage() const;
    // Adopts the captured version against the captured set; a refusal goes to the router's error.
    // Closes the confirmation either way.
    void adopt();
    void cancel();

    // The card of one version; `full` is the version's content when it can be found.
    static ConflictVersionCardLines card(const UUID& eventID, const ConflictVersionSummary& summary, bool last,
                                         const EventSyncPayload* full, const TimeZone& systemZone);
    static ConflictFullVersion fullVersion(const ConflictVersionSummary& summary, const UUID& revisionID,
                                           const EventSyncPayload& payload, const TimeZone& systemZone);

signals:
    // The groups were published anew.
    void changed();
    void confirmingChanged();

private:
    void publish();
    const ConflictGroup* publishedGroup(const UUID& eventID) const;
    void setConfirming(std::optional<ConflictVersionSummary> summary);

    ViewConflicts& conflicts_;
    ViewStore& store_;
    AppRouter& router_;
    std::vector<ConflictGroupCard> groups_;
    ConflictImageCache images_;
    std::optional<ConflictVersionSummary> confirming_;
    std::optional<UUID> confirmingEventID_;
    std::set<UUID> confirmingHeads_;
    // The name a purge confirmation names: the group's first version that is not a purge.
    QString survivingName_;
};

}  // namespace kelvo
