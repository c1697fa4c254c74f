#pragma once

#include <functional>

#include "Kelvo/Services/Store/ActiveDays.hpp"
#include "Kelvo/Views/Editor/EditorServices.hpp"

namespace kelvo {

class AppClock;
class DataController;
class NotificationService;
class PinStoreAccess;
class UserDefaults;

// The editor on the application's store, pin, notification permission and clock. The days it looks
// at come from `activeDays`, the store's active days read once per change and shared with the other
// readers (ActiveDays), so opening, checking a name and closing read no day again.
class StoreEditorServices : public EditorServices {
public:
    StoreEditorServices(DataController& store, PinStoreAccess& pins, NotificationService& notifications,
                        AppClock& clock, UserDefaults& defaults, std::function<ActiveDays::Days()> activeDays);

    AppClock& clock() override { return clock_; }
    TimeZone timeZone() const override;
    TimeZone systemTimeZone() const override;
    std::shared_ptr<ModelObject> event(const UUID& eventID) override;
    std::shared_ptr<const ExistingNames> existingNames() override;
    bool isPinned(const UUID& eventID) const override;
    void requireSupportedHistory(const UUID& eventID) override;
    void save(const EventDraft& draft, const std::shared_ptr<ModelObject>& event,
              const std::optional<QImage>& croppedImage) override;
    void requestAuthorization(std::function<void(bool granted)> answer) override;

private:
    DataController& store_;
    PinStoreAccess& pins_;
    NotificationService& notifications_;
    AppClock& clock_;
    UserDefaults& defaults_;
    std::function<ActiveDays::Days()> activeDays_;
    // The names of the shared days last asked for, kept while the shared read hands the same days.
    ActiveDays::Days namesOf_;
    std::shared_ptr<const ExistingNames> names_;
};

}  // namespace kelvo
