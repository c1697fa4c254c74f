#pragma once

#include <functional>
#include <optional>

#include <QPointer>
#include <QWidget>

#include "Kelvo/Services/Shell/AppRouter.hpp"
#include "Kelvo/Views/Editor/EditorModel.hpp"
#include "Kelvo/Views/Editor/EditorViewFactories.hpp"

class QVBoxLayout;

namespace kelvo {

class EditorFold;
class ExtraFields;
class FileDialogs;
class KButton;
class KDateField;
class KIconButton;
class KOverlayStore;
class KPillSelector;
class KPlainTextEdit;
class KText;
class ReminderFields;

// The dialog in which a day is created or changed, over its EditorModel: header, the rows with the
// preview beside them, the validation and error lines, and the footer with "取消" and "完成".
// Return saves from anywhere but the note; Esc and every close dismiss the same entry once.
class EventEditorView : public QWidget {
    Q_OBJECT

public:
    // Takes the model over. `fileDialogs` picks the icon's picture and must outlive the dialog.
    // `factories`: the icon picker and the cropper; their stand-ins where empty.
    EventEditorView(EditorModel* model, FileDialogs& fileDialogs, EditorViewFactories factories = {},
                    QWidget* parent = nullptr);

    static constexpr qreal maximumWidth = 650;
    static constexpr qreal maximumHeight = 600;
    static constexpr qreal previewWidth = 174;
    // Between the dialog's edges and its header, rows, message lines and footer.
    static constexpr int padding = 26;

    EditorModel& model() const { return *model_; }
    KPlainTextEdit* nameField() const { return nameField_; }
    KButton* doneButton() const { return done_; }
    KButton* cancelButton() const { return cancel_; }
    KIconButton* closeButton() const { return close_; }
    // Where the preview card goes; empty until it comes.
    QWidget* previewContainer() const { return preview_; }
    // The three folds, in order: display and progress, reminder, icon and note.
    EditorFold* displayFold() const { return displayFold_; }
    EditorFold* reminderFold() const { return reminderFold_; }
    EditorFold* extrasFold() const { return extrasFold_; }
    // Where the lunar fields and the weekday fields go.
    QWidget* lunarFields() const { return lunarFields_; }
    QWidget* weekdayFields() const { return weekdayFields_; }
    // The contents of the reminder fold and of the icon-and-note fold.
    ReminderFields* reminderFields() const { return reminderFields_; }
    ExtraFields* extraFields() const { return extraFields_; }

    // Closes the dialog the way its buttons do; a second call changes nothing.
    void dismiss();

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    static constexpr int headerVerticalPadding = 18;
    static constexpr qreal titlePoints = 17;
    static constexpr int contentSpacing = 24;
    static constexpr int rowSpacing = 20;
    static constexpr int nameSpacing = 8;
    static constexpr qreal notePoints = 11;
    static constexpr int lunarSpacing = 14;
    static constexpr qreal solarTermDatePoints = 14;
    static constexpr int repetitionSpacing = 8;
    static constexpr int solarTermSpacing = 4;
    static constexpr qreal solarTermRepetitionPoints = 13;
    static constexpr int menuSpacing = 10;
    static constexpr int weekdaySpacing = 10;
    static constexpr int footerVerticalPadding = 16;

    QWidget* buildHeader();
    QWidget* buildRows();
    QWidget* buildFooter();
    QWidget* buildRepetitionMenus();
    void refresh();
    void fitToRoom();
    void watchOverlay();

    EditorModel* model_;
    IconCropperFactory cropper_;
    bool dismissed_ = false;
    QPointer<KOverlayStore> overlayStore_;
    KText* title_ = nullptr;
    KIconButton* close_ = nullptr;
    KPlainTextEdit* nameField_ = nullptr;
    KText* duplicateWarning_ = nullptr;
    KPillSelector* calendarKind_ = nullptr;
    QWidget* lunarFields_ = nullptr;
    QWidget* solarTermRow_ = nullptr;
    KText* solarTermDate_ = nullptr;
    QWidget* dateRow_ = nullptr;
    KText* dateTitle_ = nullptr;
    KDateField* dateField_ = nullptr;
    QWidget* solarTermRepetition_ = nullptr;
    KText* solarTermNote_ = nullptr;
    QWidget* menusHost_ = nullptr;
    QVBoxLayout* menusLayout_ = nullptr;
    QWidget* menus_ = nullptr;
    QWidget* noteHost_ = nullptr;
    QWidget* weekdayFields_ = nullptr;
    EditorFold* displayFold_ = nullptr;
    EditorFold* reminderFold_ = nullptr;
    EditorFold* extrasFold_ = nullptr;
    ReminderFields* reminderFields_ = nullptr;
    ExtraFields* extraFields_ = nullptr;
    QWidget* preview_ = nullptr;
    QWidget* validationRow_ = nullptr;
    KText* validationLine_ = nullptr;
    QWidget* errorRow_ = nullptr;
    KText* errorLine_ = nullptr;
    KButton* cancel_ = nullptr;
    KButton* done_ = nullptr;
    QString shownNote_;
    // What the repetition menus were built for: the kind, and which policy menu.
    std::optional<std::pair<int, int>> menusShape_;
};

// The entry the main window's editor overlay calls for a route: an existing day's editor, or a new
// day's when the route names none or its day is gone. `dismiss` closes the overlay.
EventEditorView* makeEventEditor(const EditorRoute& route, EditorServices& services, FileDialogs& fileDialogs,
                                 std::function<void()> dismiss, QWidget* parent = nullptr, EditorViewFactories factories = {});

}  // namespace kelvo
