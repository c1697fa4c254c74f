#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QImage>
#include <QObject>

#include "Kelvo/Views/Editor/EditorServices.hpp"
#include "Kelvo/Views/Editor/ExistingNames.hpp"
#include "KelvoCore/Editing/EventDraft.hpp"
#include "KelvoCore/Support/UUID.hpp"

namespace kelvo {

// An opened image waiting to be cropped; the crop sheet shows while the editor holds one.
struct CropSource {
    UUID id = UUID::random();
    QImage image;
};

// The state of one opened day editor: the draft every control writes through, the view state
// around it, the gates and the save. Each edit is one batch: its writes land first, then the rules
// that keep the draft consistent run once on the final draft, then `changed` fires once.
class EditorModel : public QObject {
    Q_OBJECT

public:
    // `event` absent: a new day on `initialDate` (else now). `dismiss` closes the editor.
    EditorModel(EditorServices& services, std::shared_ptr<ModelObject> event, std::optional<Date> initialDate,
                std::function<void()> dismiss, QObject* parent = nullptr);

    bool isNewDay() const { return !event_; }
    const std::shared_ptr<ModelObject>& event() const { return event_; }
    using QObject::event;  // the event handler stays visible beside the accessor of the day
    const EventDraft& draft() const { return draft_; }
    EditorServices& services() const { return services_; }

    // Every write of the draft; the rules follow once the writes are done.
    void edit(const std::function<void(EventDraft&)>& writes);

    bool detailsOpen() const { return detailsOpen_; }
    void setDetailsOpen(bool open);
    bool reminderOpen() const { return reminderOpen_; }
    void setReminderOpen(bool open);
    bool extrasOpen() const { return extrasOpen_; }
    void setExtrasOpen(bool open);
    bool hasStart() const { return hasStart_; }
    void setHasStart(bool hasStart);
    Date start() const { return start_; }
    void setStart(Date start);
    const std::string& timeText() const { return timeText_; }
    void setTimeText(std::string text);
    const std::optional<QImage>& croppedImage() const { return croppedImage_; }
    const std::optional<CropSource>& cropSource() const { return cropSource_; }
    void setCropSource(std::optional<CropSource> source);
    // The cropper's two answers.
    void cropped(const QImage& image);
    void cancelCrop();
    const std::optional<std::string>& error() const { return error_; }
    // A failure outside the save (such as an image that does not open) replaces the line.
    void setError(std::optional<std::string> error);
    bool saving() const { return saving_; }
    bool readOnly() const { return readOnly_; }
    // Closed or closing: answers that arrive now (an opened picture, a permission) are dropped.
    bool isDiscarded() const { return discarded_; }

    // A preset icon, or none for the automatic one; either drops the custom image of the day.
    void chooseIcon(std::optional<EventIcon> icon);

    // Another day outside the trash with the same name (blanks trimmed), as that day names itself;
    // the days are read once and again only after the application's data changed.
    std::optional<std::string> duplicateName() const;
    bool validTime() const;
    std::optional<std::string> validationMessage() const;
    bool canSave() const;
    bool leapAvailable() const;
    // The lunar day moved to the last day the chosen month offers when it has no such day.
    void normalizeLunarDay();

    // When the dialog shows: an existing day whose history refuses editing makes the editor
    // read-only for good.
    void appear();
    void save();
    // The dialog is closing: a save waiting for the permission answer is dropped with it.
    void discard();
    // Discards and closes the dialog, once.
    void close();

signals:
    void changed();

private:
    void applyRules(const EventDraft& before);
    void followTimeZone();
    void store();

    EditorServices& services_;
    std::shared_ptr<ModelObject> event_;
    std::function<void()> dismiss_;
    EventDraft draft_;
    bool detailsOpen_ = false;
    bool reminderOpen_ = false;
    bool extrasOpen_ = false;
    bool hasStart_ = false;
    Date start_;
    std::string timeText_;
    std::optional<QImage> croppedImage_;
    std::optional<CropSource> cropSource_;
    std::optional<std::string> error_;
    bool saving_ = false;
    bool readOnly_ = false;
    bool discarded_ = false;
    bool closed_ = false;
    std::string zoneIdentifier_;
    // The other days' names for the duplicate check, read at its first use after a data change.
    mutable std::shared_ptr<const ExistingNames> existingNames_;
    // While the draft is being written: the data change it makes leaves the names as they were.
    bool storing_ = false;
};

}  // namespace kelvo
