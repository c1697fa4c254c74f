#include "Kelvo/Views/Editor/StoreEditorServices.hpp"

#include <algorithm>

#include <QCoreApplication>
#include <QTimer>

#include "Kelvo/Services/Reminders/NotificationService.hpp"
#include "Kelvo/Services/Shell/AppClock.hpp"
#include "Kelvo/Services/Shell/AppTimeZone.hpp"
#include "Kelvo/Services/Store/DataController.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"

namespace kelvo {

StoreEditorServices::StoreEditorServices(DataController& store, PinStoreAccess& pins,
                                         NotificationService& notifications, AppClock& clock, UserDefaults& defaults,
                                         std::function<ActiveDays::Days()> activeDays)
    : store_(store),
      pins_(pins),
      notifications_(notifications),
      clock_(clock),
      defaults_(defaults),
      activeDays_(std::move(activeDays)) {}

TimeZone StoreEditorServices::timeZone() const { return AppTimeZone::current(defaults_); }

TimeZone StoreEditorServices::systemTimeZone() const { return TimeZone::system(); }

std::shared_ptr<ModelObject> StoreEditorServices::event(const UUID& eventID) {
    // The shared read says whether the day is active (outside the trash, not purged); its row is then
    // the first of its id outside the trash, as that read takes it.
    const ActiveDays::Days days = activeDays_();
    if (std::none_of(days->begin(), days->end(), [&](const EventReference& day) { return day->id() == eventID; })) {
        return nullptr;
    }
    for (const auto& row : store_.container().mainContext().fetch(EventEntity::withID(eventID))) {
        if (!row->get(EventEntity::deletedAt)) return row;
    }
    return nullptr;
}

std::shared_ptr<const ExistingNames> StoreEditorServices::existingNames() {
    ActiveDays::Days days = activeDays_();
    if (names_ && days == namesOf_) return names_;
    std::vector<ExistingDay> existing;
    existing.reserve(days->size());
    for (const EventReference& day : *days) existing.push_back({day->id(), day->name()});
    names_ = std::make_shared<const ExistingNames>(existing);
    namesOf_ = std::move(days);
    return names_;
}

bool StoreEditorServices::isPinned(const UUID& eventID) const { return pins_.isPinned(eventID); }

void StoreEditorServices::requireSupportedHistory(const UUID& eventID) {
    store_.revisionStore().requireSupportedHistory(eventID, store_.container().mainContext());
}

void StoreEditorServices::save(const EventDraft& draft, const std::shared_ptr<ModelObject>& event,
                               const std::optional<QImage>& croppedImage) {
    store_.save(draft, event, store_.container().mainContext(), croppedImage);
}

void StoreEditorServices::requestAuthorization(std::function<void(bool granted)> answer) {
    // The permission question may wait on the notification server; the answer always comes on a
    // later turn, so a dialog closed meanwhile can drop it.
    QTimer::singleShot(0, QCoreApplication::instance(), [this, answer = std::move(answer)] {
        answer(notifications_.requestAuthorization());
    });
}

}  // namespace kelvo
