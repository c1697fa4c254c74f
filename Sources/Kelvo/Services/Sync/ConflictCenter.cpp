/*
 * Turns three store reads into three published values. A refresh compares the store's generation
 * and the zone with those of the last complete read; if they differ, the reads run in turn, each
 * with its own fallback, and the duplicate groups then pass through the dismissed keys. Activation
 * reaches the same path through the scheduler, while a dismissal only filters the kept groups
 * again.
 */
#include "Kelvo/Services/Sync/ConflictCenter.hpp"

#include <exception>

#include <QGuiApplication>
#include <QPointer>

#include "KelvoCore/Sync/DuplicateDetector.hpp"

namespace kelvo {

ConflictCenter::ConflictCenter(Neighbours neighbours, QObject* parent) : QObject(parent), neighbours_(std::move(neighbours)) {
    if (const auto stored = neighbours_.defaults.stringArray(neighbours_.scopedKey(dismissedPairsKey))) {
        dismissedPairs_.insert(stored->begin(), stored->end());
    }
}

ConflictCenter::~ConflictCenter() { stop(); }

void ConflictCenter::start(const CloudSyncMode&) {
    // A second start would otherwise leave two connections and refresh twice per activation.
    stop();
    refresh();
    if (!neighbours_.application) return;
    // Disconnecting does not withdraw a task already posted, so it may run after the center is
    // gone; the QPointer is null by then.
    QPointer<ConflictCenter> self(this);
    activeObserver_ = connect(neighbours_.application, &QGuiApplication::applicationStateChanged, this,
                              [this, self](Qt::ApplicationState state) {
                                  if (state != Qt::ApplicationActive) return;
                                  neighbours_.scheduler.post([self] {
                                      if (self) self->refresh();
                                  });
                              });
}

void ConflictCenter::stop() {
    if (activeObserver_) disconnect(activeObserver_);
    activeObserver_ = {};
}

void ConflictCenter::refresh() {
    ModelContext& context = neighbours_.store.mainContext();
    const TimeZone zone = neighbours_.timeZone();
    const std::optional<std::uint64_t> generation = neighbours_.store.dataGeneration();
    const std::optional<ReadAt> now =
        generation ? std::optional<ReadAt>(ReadAt{*generation, zone.identifier()}) : std::nullopt;
    // Every refresh also puts back icon files that went missing.
    if (!now || now != readAt_) {
        // Set before the reads, since a failing one clears it; set afterwards, it would hide the
        // failure and the next refresh would skip the store.
        readAt_ = now;
        readStore(context, zone);
        neighbours_.icons.materializeMissing(context);
    } else {
        neighbours_.icons.materializeMissingAgain(context);
    }
}

void ConflictCenter::readStore(ModelContext& context, const TimeZone& zone) {
    try {
        unsupportedCount_ = static_cast<std::int64_t>(neighbours_.store.revisionIssues(context).size());
    } catch (const std::exception&) {
        // A history that cannot even be read counts as one day the user must look at.
        unsupportedCount_ = 1;
        readAt_.reset();
    }
    // Each value is announced before the next read, so a directly connected slot sees the new
    // count beside the groups of the last refresh.
    emit changed();

    try {
        groups_ = neighbours_.store.pendingConflicts(context);
    } catch (const std::exception&) {
        groups_.clear();
        readAt_.reset();
    }
    emit changed();

    std::vector<EventReference> days;
    try {
        days = neighbours_.store.activeEvents(context);
    } catch (const std::exception&) {
        days.clear();
        readAt_.reset();
    }
    suspectedGroups_ = duplicates_.groups(days, zone);
    offerDuplicates();
}

void ConflictCenter::offerDuplicates() {
    std::vector<std::vector<Event>> offered;
    for (const auto& group : suspectedGroups_) {
        if (!dismissedPairs_.contains(DuplicateDetector::pairKey(group))) offered.push_back(group);
    }
    duplicateGroups_ = std::move(offered);
    emit changed();
}

void ConflictCenter::dismissDuplicates(const std::vector<Event>& group) {
    // The set holds a key once, so dismissing the same group again changes nothing; the stored
    // array is replaced whole.
    dismissedPairs_.insert(DuplicateDetector::pairKey(group));
    DefaultsValue::Array keys(dismissedPairs_.begin(), dismissedPairs_.end());
    neighbours_.defaults.set(neighbours_.scopedKey(dismissedPairsKey), std::move(keys));
    offerDuplicates();
}

}  // namespace kelvo
