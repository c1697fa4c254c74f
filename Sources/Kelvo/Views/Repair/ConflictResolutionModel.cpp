/*
 * Turns the published conflict groups into finished card texts and carries an adoption from its
 * confirmation to the store. Each change in the conflicts rebuilds all the cards through publish,
 * card and fullVersion, and only then does the changed signal go out. Images stay outside that
 * pass: imageRow fetches them on request through a cache keyed by revision id. startAdoption
 * captures the day, the version and the tip revisions, and adopt hands exactly those to the store,
 * so cards republished in between do not alter what was confirmed.
 */
#include "Kelvo/Views/Repair/ConflictResolutionModel.hpp"

#include <algorithm>
#include <exception>

#include <unicode/locid.h>

#include "Kelvo/Services/Appearance/IconStore.hpp"
#include "Kelvo/Services/Shell/AppTimeZone.hpp"
#include "Kelvo/Views/MainWindow/ViewServices.hpp"
#include "Kelvo/Views/Repair/RepairTexts.hpp"
#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Support/Clock.hpp"
#include "KelvoCore/Support/DateFormatStyle.hpp"
#include "KelvoCore/Support/FileError.hpp"
#include "KelvoCore/Sync/ConflictPresentation.hpp"

namespace kelvo {
namespace {

// Compared as whole strings with the labels in a summary's differingFields. If the wording there
// and here drifts apart, the lines just lose their accent, with no error.
constexpr const char* dateDiffers = "日期与规则";
constexpr const char* noteDiffers = "备注";

QString text(const std::string& value) { return QString::fromStdString(value); }

bool contains(const std::vector<std::string>& labels, const char* label) {
    return std::find(labels.begin(), labels.end(), label) != labels.end();
}

// In the system's locale, calendar and zone: the time the version was written on some computer.
QString systemFormat(Date date, DateFormatStyle::TimeStyle time, const TimeZone& zone) {
    // The caller chooses the zone: the system's for the time of an edit, a day's own for its
    // progress start. It goes to both the calendar and the style, which must agree on it.
    return text(DateFormatStyle(DateFormatStyle::DateStyle::abbreviated, time, icu::Locale::getDefault().getName(),
                                DateEngine::gregorianCalendar(zone), zone)
                    .format(date));
}

}  // namespace

std::optional<QImage> ConflictImageCache::image(const UUID& revisionID,
                                                const std::function<std::optional<std::string>()>& bytes) {
    // A found entry may itself be empty, which means the bytes were refused earlier. Returning it
    // as it is saves fetching and decoding them again.
    if (const auto found = decoded_.find(revisionID); found != decoded_.end()) return found->second;
    const std::optional<std::string> data = bytes ? bytes() : std::nullopt;
    if (!data) return std::nullopt;
    // Counts attempts: a refused decode adds one, while a cache hit or missing bytes add nothing.
    ++decodes_;
    return decoded_.emplace(revisionID, decode(*data)).first->second;
}

std::optional<QImage> ConflictImageCache::decode(const std::string& bytes) {
    QImage image;
    try {
        image = IconStore::validatedImage(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    } catch (const FileError&) {
        return std::nullopt;
    }
    // Only shrinks, and keeps the proportions: 512 × 256 becomes 128 × 64, while 100 × 40 stays as
    // it is.
    if (image.width() > keptSide || image.height() > keptSide) {
        image = image.scaled(keptSide, keptSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

ConflictResolutionModel::ConflictResolutionModel(ViewConflicts& conflicts, ViewStore& store, AppRouter& router,
                                                 QObject* parent)
    : QObject(parent), conflicts_(conflicts), store_(store), router_(router) {
    // The cards are ready when the constructor returns, but no signal announces this first pass,
    // so an owner has to read the groups once itself.
    publish();
    // Publishing comes before the signal so that a listener reads the new groups and not the old
    // ones.
    connect(&conflicts_, &ViewConflicts::changed, this, [this] {
        publish();
        emit changed();
    });
}

// The new list is built apart from groups_ and moved in whole at the end. References taken from
// groups() do not survive that step, so anything that lives longer must hold copies.
void ConflictResolutionModel::publish() {
    const TimeZone appZone = AppTimeZone::current();
    const TimeZone systemZone = TimeZone::system();
    const std::string deviceID = store_.deviceID();
    const std::function<Date()> now = [] { return Clock::now(); };
    std::vector<ConflictGroupCard> cards;
    for (const ConflictGroup& group : conflicts_.conflictGroups()) {
        const auto summaries = ConflictPresentation::summaries(group, now, appZone, systemZone, deviceID);
        ConflictGroupCard groupCard{.eventID = group.eventID, .versions = {}};
        for (std::size_t index = 0; index < summaries.size(); ++index) {
            const ConflictVersionSummary& summary = summaries[index];
            // Matched by revision id, so the summaries need not come in the candidates' order. A
            // summary with no matching candidate still gets its card, only without the full
            // version.
            const auto found = std::find_if(group.candidates.begin(), group.candidates.end(),
                                            [&](const ConflictCandidate& c) { return c.revisionID == summary.revisionID; });
            // Points into the group and is used only during the call below; fullVersion copies the
            // payload, so no card depends on the group staying alive.
            const EventSyncPayload* payload = found == group.candidates.end() ? nullptr : &found->payload;
            groupCard.versions.push_back(card(group.eventID, summary, index + 1 == summaries.size(), payload, systemZone));
        }
        cards.push_back(std::move(groupCard));
    }
    groups_ = std::move(cards);
}

// Null when the day is no longer in conflict. The result points at an element of the published
// list, so use it at once and do not keep it across a change.
const ConflictGroup* ConflictResolutionModel::publishedGroup(const UUID& eventID) const {
    const auto& groups = conflicts_.conflictGroups();
    const auto found = std::find_if(groups.begin(), groups.end(), [&](const ConflictGroup& g) { return g.eventID == eventID; });
    return found == groups.end() ? nullptr : &*found;
}

// Reads no model state. The accents and the differences line both come from differingFields, so an
// accented line is also named among the differences.
ConflictVersionCardLines ConflictResolutionModel::card(const UUID& eventID, const ConflictVersionSummary& summary,
                                                       bool last, const EventSyncPayload* full,
                                                       const TimeZone& systemZone) {
    ConflictVersionCardLines lines;
    lines.eventID = eventID;
    lines.summary = summary;
    if (summary.isLocalDevice) lines.badges.push_back(QString::fromUtf8(RepairTexts::thisComputerBadge));
    if (summary.deletedLabel) lines.badges.push_back(text(*summary.deletedLabel));
    lines.dateLine = text(summary.dateLabel + " · " + summary.recurrenceLabel);
    lines.dateAccent = contains(summary.differingFields, dateDiffers);
    lines.note = text(summary.notePreview);
    lines.noteAccent = contains(summary.differingFields, noteDiffers);
    lines.origin = QString::fromUtf8(RepairTexts::editedPrefix) +
                   systemFormat(summary.createdAt, DateFormatStyle::TimeStyle::shortened, systemZone);
    if (!summary.isLocalDevice) lines.origin += QString::fromUtf8(RepairTexts::otherDeviceSuffix);
    if (!summary.differingFields.empty()) {
        QStringList labels;
        for (const std::string& label : summary.differingFields) labels.append(text(label));
        lines.differences =
            QString::fromUtf8(RepairTexts::differencesPrefix) + labels.join(QString::fromUtf8(RepairTexts::differenceSeparator));
    }
    lines.last = last;
    if (full) lines.full = fullVersion(summary, summary.revisionID, *full, systemZone);
    return lines;
}

// The payload is copied in whole, so that imageRow can later look up the attachment from this
// value alone. The revision id goes along as the key of the image cache.
ConflictFullVersion ConflictResolutionModel::fullVersion(const ConflictVersionSummary& summary, const UUID& revisionID,
                                                         const EventSyncPayload& payload, const TimeZone& systemZone) {
    ConflictFullVersion full;
    full.revisionID = revisionID;
    full.payload = payload;
    full.dateLine = text(summary.dateLabel + " · " + summary.recurrenceLabel);
    // Kept as a flag because the note text is replaced by a placeholder next, and a card must
    // still tell the placeholder from a real note.
    full.noteIsEmpty = payload.note.empty();
    full.note = full.noteIsEmpty ? QString::fromUtf8(RepairTexts::emptyNote) : text(payload.note);
    full.reminder = RepairTexts::reminder(payload.reminderEnabled, static_cast<int>(payload.reminderHour),
                                          static_cast<int>(payload.reminderMinute),
                                          static_cast<int>(payload.reminderAdvanceDays));
    full.zone = QString::fromUtf8(RepairTexts::zoneCaption) +
                (payload.dateTimeZoneID ? text(*payload.dateTimeZoneID) : QString::fromUtf8(RepairTexts::zoneUnrecorded));
    full.display = QString::fromUtf8(RepairTexts::displayPrefix) + text(payload.displayUnitRaw) + QStringLiteral(" / ") +
                   text(payload.displayStyleRaw);
    if (payload.startDate) {
        // A day's date reads in the day's own zone; elsewhere it could fall on the day before.
        const std::optional<TimeZone> own =
            payload.dateTimeZoneID ? TimeZone::named(*payload.dateTimeZoneID) : std::nullopt;
        // Midnight in Asia/Shanghai is 16:00 UTC of the day before, so a computer on UTC would
        // show the wrong day without the own zone. The system zone serves only when no zone is
        // recorded or its name gives none.
        full.progressStart = QString::fromUtf8(RepairTexts::progressStartPrefix) +
                             systemFormat(*payload.startDate, DateFormatStyle::TimeStyle::omitted, own.value_or(systemZone));
    }
    return full;
}

ConflictImageRow ConflictResolutionModel::imageRow(const ConflictFullVersion& version) {
    const EventSyncPayload& payload = version.payload;
    // Either a hash or a file name is enough to try for an image; the preset icon's name, or the
    // automatic text, is shown only when both are absent.
    if (!payload.iconImageHash && !payload.iconFile) {
        return {.image = std::nullopt,
                .text = QString::fromUtf8(RepairTexts::iconPrefix) +
                        (payload.presetIconRaw ? text(*payload.presetIconRaw) : QString::fromUtf8(RepairTexts::iconAutomatic))};
    }
    // Runs inside this call, and only when the cache has no entry, so holding the payload by
    // reference is sound here.
    std::optional<QImage> image = images_.image(version.revisionID, [this, &payload]() -> std::optional<std::string> {
        try {
            return store_.attachmentData(payload, store_.mainContext());
        } catch (const std::exception&) {
            // A failed read counts as missing bytes, which the cache does not remember: the row
            // reads as unavailable now, and the next opening tries the store again.
            return std::nullopt;
        }
    });
    if (image) return {.image = std::move(image), .text = {}};
    return {.image = std::nullopt, .text = QString::fromUtf8(RepairTexts::imageUnavailable)};
}

void ConflictResolutionModel::startAdoption(const UUID& eventID, const ConflictVersionSummary& summary) {
    confirmingEventID_ = eventID;
    const ConflictGroup* group = publishedGroup(eventID);
    // Cleared before the refill, so that a day that has left the published groups gives an empty
    // set and not the heads of an earlier confirmation.
    confirmingHeads_.clear();
    if (group) {
        for (const UUID& id : group->tipRevisionIDs()) confirmingHeads_.insert(id);
    }
    survivingName_.clear();
    const auto card = std::find_if(groups_.begin(), groups_.end(), [&](const ConflictGroupCard& c) { return c.eventID == eventID; });
    if (card != groups_.end()) {
        // Skips purged versions, since this name is for the message that confirms a purge. It
        // stays empty when every version is a purge or the day has no card.
        const auto kept = std::find_if(card->versions.begin(), card->versions.end(),
                                       [](const ConflictVersionCardLines& v) { return !v.summary.purged; });
        if (kept != card->versions.end()) survivingName_ = text(kept->summary.name);
    }
    // Comes last because it emits confirmingChanged, and whoever then asks for the message needs
    // the surviving name already in place.
    setConfirming(summary);
}

QString ConflictResolutionModel::confirmMessage() const {
    if (confirming_ && confirming_->purged) return RepairTexts::adoptPurgeMessage(survivingName_);
    return RepairTexts::adoptMessage(confirming_ ? text(confirming_->name) : QString());
}

void ConflictResolutionModel::adopt() {
    // Without an open confirmation nothing reaches the store, so a second call after the first has
    // closed it adopts nothing.
    if (confirming_ && confirmingEventID_) {
        try {
            store_.resolveConflict(*confirmingEventID_, confirming_->revisionID, confirmingHeads_, store_.mainContext());
        } catch (const std::exception& error) {
            router_.setError(QString::fromUtf8(error.what()));
        }
    }
    setConfirming(std::nullopt);
}

void ConflictResolutionModel::cancel() { setConfirming(std::nullopt); }

// The one place that opens or closes the confirmation, and confirming_ alone tells which. The day,
// heads and surviving name keep their old values after closing, until startAdoption overwrites
// them.
void ConflictResolutionModel::setConfirming(std::optional<ConflictVersionSummary> summary) {
    confirming_ = std::move(summary);
    emit confirmingChanged();
}

}  // namespace kelvo
