#include "Kelvo/Views/Editor/StoreEditorServices.hpp"

#include <QCoreApplication>
#include <QTimer>

#include "Kelvo/Services/Reminders/NotificationService.hpp"
#include "Kelvo/Services/Shell/AppClock.hpp"
#include "Kelvo/Services/Shell/AppTimeZone.hpp"
#include "Kelvo/Services/Store/DataController.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"

namespace kelvo {

StoreEditorServices::StoreEditorServices(DataController& store, PinStoreAccess& pins, NotificationService& notifications,
                                         AppClock& clock, UserDefaults& defaults)
    : store_(store), pins_(pins), notifications_(notifications), clock_(clock), defaults_(defaults) {}

TimeZone StoreEditorServices::timeZone() const { return AppTimeZone::current(defaults_); }

TimeZone StoreEditorServices::systemTimeZone() const { return TimeZone::system(); }

std::shared_ptr<ModelObject> StoreEditorServices::event(const UUID& eventID) {
    for (const auto& row : store_.activeEvents(store_.container().mainContext())) {
        if (row->get(EventEntity::id) == eventID) return row;
    }
    return nullptr;
}

std::vector<ExistingDay> StoreEditorServices::existingDays() {
    std::vector<ExistingDay> days;
    for (const auto& row : store_.activeEvents(store_.container().mainContext())) {
        days.push_back({row->get(EventEntity::id), row->get(EventEntity::name)});
    }
    return days;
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
