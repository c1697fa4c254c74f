#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QImage>

#include "Kelvo/Views/Editor/ExistingNames.hpp"
#include "KelvoCore/Editing/EventDraft.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/Support/UUID.hpp"
#include "KelvoPlatform/ModelStore/ModelObject.hpp"

namespace kelvo {

class AppClock;

// What the day editor reaches beyond its own state: the store, the pin, the notification permission
// and the clock. The application's own is StoreEditorServices; tests give a fake.
class EditorServices {
public:
    virtual ~EditorServices() = default;

    // Ticks on which the editor follows a change of the application zone.
    virtual AppClock& clock() = 0;
    // The application zone, read again at every call.
    virtual TimeZone timeZone() const = 0;
    // The zone a day's synced snapshot is taken in.
    virtual TimeZone systemTimeZone() const = 0;

    // The day's row outside the trash; none when it is gone.
    virtual std::shared_ptr<ModelObject> event(const UUID& eventID) = 0;
    // The names of every day outside the trash.
    virtual std::shared_ptr<const ExistingNames> existingNames() = 0;
    virtual bool isPinned(const UUID& eventID) const = 0;
    // Throws the sentence that explains why the day cannot be edited now.
    virtual void requireSupportedHistory(const UUID& eventID) = 0;
    // Writes the draft into the row (a new day when none), with a newly cropped icon; throws the
    // sentence of a refusal.
    virtual void save(const EventDraft& draft, const std::shared_ptr<ModelObject>& event,
                      const std::optional<QImage>& croppedImage) = 0;
    // Answers on a later turn of the main thread.
    virtual void requestAuthorization(std::function<void(bool granted)> answer) = 0;
};

}  // namespace kelvo
