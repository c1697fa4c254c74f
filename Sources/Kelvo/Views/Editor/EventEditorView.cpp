/*
 * Builds the day editor's dialog once and then keeps it in step with the model. A control writes
 * through EditorModel, the model fires `changed`, and refresh() reads the draft back into the
 * widgets, so that controls need not update one another. Most rows are only shown or hidden, while
 * the repetition menus and their note are replaced when their shape or text changes. Saving and
 * closing are the model's work: the view calls appear() when it is shown, save() from the button
 * or Return, and discard() once its overlay is gone.
 */
#include "Kelvo/Views/Editor/EventEditorView.hpp"

#include <algorithm>
#include <cmath>

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QTextCursor>
#include <QVBoxLayout>

#include "Kelvo/Theme/Containers/KScrollView.hpp"
#include "Kelvo/Theme/Controls/KButton.hpp"
#include "Kelvo/Theme/Controls/KField.hpp"
#include "Kelvo/Theme/Controls/KFieldFace.hpp"
#include "Kelvo/Theme/Controls/KIconButton.hpp"
#include "Kelvo/Theme/Controls/KMenuField.hpp"
#include "Kelvo/Theme/Controls/KPillSelector.hpp"
#include "Kelvo/Theme/Controls/KSectionHeader.hpp"
#include "Kelvo/Theme/Days/KDateField.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/KRoundedFill.hpp"
#include "Kelvo/Theme/Overlays/KDialogHeader.hpp"
#include "Kelvo/Theme/Overlays/KItemPresentation.hpp"
#include "Kelvo/Theme/Text/KEntryLook.hpp"
#include "Kelvo/Theme/Text/KParagraph.hpp"
#include "Kelvo/Theme/Text/KPlainTextEdit.hpp"
#include "Kelvo/Theme/Text/KText.hpp"
#include "Kelvo/Theme/Text/KTypography.hpp"
#include "Kelvo/Views/Editor/DisplayFields.hpp"
#include "Kelvo/Views/Editor/EditorBinding.hpp"
#include "Kelvo/Theme/Containers/KDivider.hpp"
#include "Kelvo/Views/Editor/EditorFold.hpp"
#include "Kelvo/Views/Editor/EditorTexts.hpp"
#include "Kelvo/Views/Editor/EditorWideField.hpp"
#include "Kelvo/Views/Editor/ExtraFields.hpp"
#include "Kelvo/Views/Editor/IconCropperView.hpp"
#include "Kelvo/Views/Editor/LunarFields.hpp"
#include "Kelvo/Views/Editor/PreviewCard.hpp"
#include "Kelvo/Views/Editor/ReminderFields.hpp"
#include "Kelvo/Views/Editor/WeekdayFields.hpp"
#include "KelvoCore/Support/Clock.hpp"

namespace kelvo {
namespace {

constexpr qreal messagePoints = 12;
constexpr int messageBottomPadding = 12;

// A margin-free vertical stack that takes over the children. Called with none, it gives an empty
// host to be filled later.
QWidget* column(int spacing, std::initializer_list<QWidget*> children) {
    auto* host = new QWidget;
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* child : children) layout->addWidget(child);
    return host;
}

// A line under the rows, padded 26 at the sides and 12 below.
QWidget* messageRow(KText*& line) {
    // The line is handed back through the reference so that the caller can change its text, while
    // the returned row is what gets hidden; hiding the line alone would leave the row's padding
    // behind.
    line = new KText(QString(), messagePoints, QFont::Normal, ThemeColorSlot::accentPast);
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(EventEditorView::padding, 0, EventEditorView::padding, messageBottomPadding);
    layout->addWidget(line);
    return row;
}

// Takes a replaced control out of the dialog at once; it may be the one whose change is running,
// so it goes only on a later turn.
void retire(QWidget* widget) {
    widget->hide();
    // Losing its parent takes the widget out of the layout and the child list, so a search by
    // object name finds only its replacement. Nothing owns it after this, which is why
    // deleteLater() has to follow.
    widget->setParent(nullptr);
    widget->deleteLater();
}

// The name: 15 points, growing from one line to three; Return goes on to the dialog.
class NameEdit : public KPlainTextEdit {
public:
    NameEdit() {
        setFrameShape(QFrame::NoFrame);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setPlaceholderText(editorText(EditorTexts::nameHint));
        setAccessibleName(editorText(EditorTexts::nameAccessibleName));
        setTabChangesFocus(true);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        document()->setDocumentMargin(0);
        // The document's size changes when a line wraps as well as when text is typed, so the
        // height follows both.
        connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                [this] { fitLines(); });
        fitLines();
    }

    void fitLines() {
        // The font comes first, because both the wrapping and the line spacing below depend on it.
        applyEntryLook(*this, fontPoints);
        // A plain text document layout gives its height in lines, not pixels. Five lines are held
        // to 3, and with a line spacing of 18 the field becomes 3 × 18 + 2 = 56 pixels high; an
        // empty name still gets one line.
        const qreal lines = std::clamp<qreal>(document()->documentLayout()->documentSize().height(), 1, maximumLines);
        setFixedHeight(static_cast<int>(std::ceil(lines * QFontMetricsF(font()).lineSpacing())) + extraHeight);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // An ignored key goes on to the parent widgets and so reaches the dialog's own
        // keyPressEvent(), which saves. During input-method composition the key stays with the
        // edit, or confirming a candidate would save the day.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !isComposing()) {
            event->ignore();
            return;
        }
        KPlainTextEdit::keyPressEvent(event);
    }
    void showEvent(QShowEvent* event) override {
        // The environment's font scale can differ once the edit sits in the dialog, so the height
        // worked out in the constructor is not relied on.
        fitLines();
        KPlainTextEdit::showEvent(event);
    }

private:
    static constexpr qreal fontPoints = 15;
    static constexpr qreal maximumLines = 3;
    static constexpr int extraHeight = 2;
};

// The name field's card: padding 12, radius 10, on cardBackground inside a divider border.
class NameBox : public QWidget {
public:
    explicit NameBox(QWidget* edit) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(padding, padding, padding, padding);
        layout->addWidget(edit);
    }

protected:
    void paintEvent(QPaintEvent*) override { paintFieldFace(*this, cornerRadius); }

private:
    static constexpr int padding = 12;
    static constexpr qreal cornerRadius = 10;
};

// The preview's place: 174 wide, padded 18, on accentSoft with radius 16.
class PreviewContainer : public QWidget {
public:
    PreviewContainer() {
        setObjectName(QStringLiteral("previewContainer"));
        setFixedWidth(static_cast<int>(EventEditorView::previewWidth));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(padding, padding, padding, padding);
        layout->setSpacing(spacing);
        // Left only: a layout aligned at the top keeps the height of its one-line hints, and a
        // name that wraps would squeeze the countdown under it.
        layout->setAlignment(Qt::AlignLeft);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const KEnv& env = KEnv::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        fillRoundedRect(painter, QRectF(rect()), cornerRadius,
                        themeColor(env.theme, ThemeColorSlot::accentSoft, env.dark));
    }

private:
    static constexpr int padding = 18;
    static constexpr int spacing = 14;
    static constexpr qreal cornerRadius = 16;
};

}  // namespace

// The order matters: buildRows() makes the folds that the reminder and extra fields are put into,
// and the connection to `changed` with the first refresh() comes last, when the widgets that
// refresh() touches exist.
EventEditorView::EventEditorView(EditorModel* model, FileDialogs& fileDialogs, EditorViewFactories factories,
                                 QWidget* parent)
    : QWidget(parent), model_(model),
      cropper_(factories.cropper ? std::move(factories.cropper) : IconCropperFactory(makeIconCropper)) {
    // makeEventEditor() creates the model without a parent; from here the view owns it and deletes
    // it with itself.
    model_->setParent(this);
    setObjectName(QStringLiteral("eventEditor"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    layout->addWidget(new KDivider);
    auto* scroll = new KScrollView(false, buildRows());
    scroll->setObjectName(QStringLiteral("editorScroll"));
    // The only item with a stretch factor, so it takes the spare height and the footer stays at
    // the bottom.
    layout->addWidget(scroll, 1);
    // Both message rows sit outside the scroll view and stay in sight however far the rows are
    // scrolled.
    validationRow_ = messageRow(validationLine_);
    validationLine_->setObjectName(QStringLiteral("validationLine"));
    layout->addWidget(validationRow_);
    errorRow_ = messageRow(errorLine_);
    errorLine_->setObjectName(QStringLiteral("errorLine"));
    layout->addWidget(errorRow_);
    layout->addWidget(new KDivider);
    layout->addWidget(buildFooter());

    reminderFields_ = new ReminderFields(model_);
    reminderFold_->content()->layout()->addWidget(reminderFields_);
    extraFields_ = new ExtraFields(model_, fileDialogs, std::move(factories.iconPicker));
    extrasFold_->content()->layout()->addWidget(extraFields_);

    // Nothing opens the crop sheet directly. It follows cropSource() through the binding, and the
    // presentation can write the source back the same way.
    new KItemPresentation<CropSource>(
        this,
        modelBinding<std::optional<CropSource>>(model_, [model] { return model->cropSource(); },
                                                [model](const std::optional<CropSource>& source) { model->setCropSource(source); }),
        editorText(EditorTexts::cropSheetTitle), [this](const CropSource& source) {
            // The cropper keeps these callbacks and may answer after the editor is gone; the
            // guarded pointer is null by then and the answer does nothing.
            QPointer<EditorModel> target = model_;
            return cropper_(
                source.image, [target](const QImage& image) { if (target) target->cropped(image); },
                [target] { if (target) target->cancelCrop(); });
        });

    connect(model_, &EditorModel::changed, this, [this] { refresh(); });
    // The first fill is made by hand, since nothing has changed yet to fire the signal.
    refresh();
}

QWidget* EventEditorView::buildHeader() {
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(padding, headerVerticalPadding, padding, headerVerticalPadding);
    // Chosen once, when the header is built; refresh() leaves it alone.
    title_ = new KText(editorText(model_->isNewDay() ? EditorTexts::newDayTitle : EditorTexts::editDayTitle),
                       titlePoints, QFont::Medium, ThemeColorSlot::textPrimary);
    title_->setObjectName(QStringLiteral("editorTitle"));
    row->addWidget(title_, 1, Qt::AlignVCenter);
    close_ = new KIconButton("xmark", editorText(EditorTexts::closeLabel), KDialogHeader::closeHitSize);
    close_->setObjectName(QStringLiteral("closeButton"));
    row->addWidget(close_, 0, Qt::AlignVCenter);
    connect(close_, &QAbstractButton::clicked, this, [this] { dismiss(); });
    return header;
}

// Lays the form out as a column of rows with the preview beside it. The rows for lunar dates,
// solar terms and plain dates are all made here, whatever the draft holds, and refresh() decides
// which of them show.
QWidget* EventEditorView::buildRows() {
    EditorModel* model = model_;
    auto* rows = new QWidget;
    auto* rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(rowSpacing);

    nameField_ = new NameEdit;
    nameField_->setObjectName(QStringLiteral("nameField"));
    // Set before textChanged is connected, so filling in the draft's name does not count as an
    // edit.
    nameField_->setPlainText(QString::fromStdString(model->draft().name()));
    nameField_->moveCursor(QTextCursor::End);
    connect(nameField_, &QPlainTextEdit::textChanged, this, [this] {
        const std::string name = nameField_->toPlainText().toStdString();
        // Stops an echo: when refresh() puts the draft's name into the field, textChanged fires
        // with a text the draft already has, and without the comparison a second edit would start
        // inside the refresh.
        if (name != model_->draft().name()) model_->edit([&](EventDraft& draft) { draft.setName(name); });
    });
    duplicateWarning_ = new KText(QString(), notePoints, QFont::Normal, ThemeColorSlot::accentPast);
    duplicateWarning_->setObjectName(QStringLiteral("duplicateWarning"));
    auto* nameColumn = column(nameSpacing, {new NameBox(nameField_), duplicateWarning_});
    rowsLayout->addWidget(editorWideField(editorText(EditorTexts::nameTitle), nameColumn));

    calendarKind_ = new KPillSelector;
    calendarKind_->setObjectName(QStringLiteral("calendarKind"));
    // The order fixes the indexes: 0 is solar and 1 is lunar, both in the handler below and in
    // refresh(), so the three have to change together.
    calendarKind_->setOptions({editorText(EditorTexts::solarKind), editorText(EditorTexts::lunarKind)});
    connect(calendarKind_, &KPillSelector::selectionWritten, this, [this](int index) {
        model_->edit([index](EventDraft& draft) {
            draft.setCalendarKind(index == 0 ? CalendarKind::solar : CalendarKind::lunar);
        });
    });
    rowsLayout->addWidget(new KField(editorText(EditorTexts::calendarKindTitle), calendarKind_));

    // An empty host for now; its fields are added at the end of this method.
    lunarFields_ = column(lunarSpacing, {});
    lunarFields_->setObjectName(QStringLiteral("lunarFields"));
    rowsLayout->addWidget(lunarFields_);
    solarTermDate_ = new KText(QString(), solarTermDatePoints, QFont::Normal, ThemeColorSlot::accent);
    solarTermDate_->setObjectName(QStringLiteral("solarTermDate"));
    solarTermRow_ = new KField(editorText(EditorTexts::solarTermDateTitle), solarTermDate_);
    rowsLayout->addWidget(solarTermRow_);
    // The date is not set in refresh(): the binding reads it from the draft and sends a choice
    // back through edit().
    dateField_ = new KDateField(
        modelBinding<Date>(model, [model] { return model->draft().solarDate(); },
                           [model](const Date& date) { model->edit([date](EventDraft& draft) { draft.setSolarDate(date); }); }),
        editorText(EditorTexts::dateFieldTitle));
    dateField_->setObjectName(QStringLiteral("dateField"));
    auto* dateRow = editorWideField(editorText(EditorTexts::dateFieldTitle), dateField_);
    // Kept because the title over the date varies with the repetition rule; refresh() sets it.
    dateTitle_ = dateRow->header();
    dateRow_ = dateRow;
    rowsLayout->addWidget(dateRow_);

    // One titled field holds both forms of the repetition, the fixed text of a solar term and the
    // menus, and refresh() shows exactly one of them.
    auto* repetition = new QWidget;
    auto* repetitionLayout = new QVBoxLayout(repetition);
    repetitionLayout->setContentsMargins(0, 0, 0, 0);
    repetitionLayout->setSpacing(repetitionSpacing);
    solarTermNote_ = new KText(QString(), notePoints, QFont::Normal, ThemeColorSlot::textSecondary);
    auto* everyYear = new KText(editorText(EditorTexts::solarTermRepetition), solarTermRepetitionPoints, QFont::Normal,
                                ThemeColorSlot::textPrimary);
    solarTermRepetition_ = column(solarTermSpacing, {everyYear, solarTermNote_});
    repetitionLayout->addWidget(solarTermRepetition_);
    // This host stays in place while the row of menus inside it is replaced, so the menus keep
    // their position above the note.
    menusHost_ = new QWidget;
    menusLayout_ = new QVBoxLayout(menusHost_);
    menusLayout_->setContentsMargins(0, 0, 0, 0);
    repetitionLayout->addWidget(menusHost_);
    noteHost_ = column(0, {});
    noteHost_->setObjectName(QStringLiteral("repetitionNote"));
    repetitionLayout->addWidget(noteHost_);
    weekdayFields_ = column(weekdaySpacing, {});
    weekdayFields_->setObjectName(QStringLiteral("weekdayFields"));
    repetitionLayout->addWidget(weekdayFields_);
    rowsLayout->addWidget(editorWideField(editorText(EditorTexts::repetitionTitle), repetition));

    // The open flags live in the model, and each fold is given a reader and a writer for its own.
    displayFold_ = new EditorFold(
        editorText(EditorTexts::displayFoldTitle), [model] { return model->detailsOpen(); },
        [model](bool open) { model->setDetailsOpen(open); });
    reminderFold_ = new EditorFold(
        editorText(EditorTexts::reminderFoldTitle), [model] { return model->reminderOpen(); },
        [model](bool open) { model->setReminderOpen(open); });
    extrasFold_ = new EditorFold(
        editorText(EditorTexts::extrasFoldTitle), [model] { return model->extrasOpen(); },
        [model](bool open) { model->setExtrasOpen(open); });
    displayFold_->setObjectName(QStringLiteral("displayFold"));
    reminderFold_->setObjectName(QStringLiteral("reminderFold"));
    extrasFold_->setObjectName(QStringLiteral("extrasFold"));
    rowsLayout->addWidget(displayFold_);
    rowsLayout->addWidget(reminderFold_);
    rowsLayout->addWidget(extrasFold_);
    // Takes up the spare height, so that short content stays together at the top.
    rowsLayout->addStretch(1);

    auto* content = new QWidget;
    auto* contentLayout = new QHBoxLayout(content);
    contentLayout->setContentsMargins(padding, padding, padding, padding);
    contentLayout->setSpacing(contentSpacing);
    contentLayout->addWidget(rows, 1);
    preview_ = new PreviewContainer;
    // Aligned at the top so that the card keeps its own height beside a long column of rows.
    contentLayout->addWidget(preview_, 0, Qt::AlignTop);

    lunarFields_->layout()->addWidget(new LunarFields(model));
    weekdayFields_->layout()->addWidget(new WeekdayFields(model));
    displayFold_->content()->layout()->addWidget(new DisplayFields(model));
    preview_->layout()->addWidget(new PreviewCard(model));
    return content;
}

// Makes a new row for the draft as it is now: the recurrence menu and at most one policy menu. The
// options are fixed at this point, so whatever else comes to affect them must also enter the shape
// compared in refresh(), or an outdated row stays on screen.
QWidget* EventEditorView::buildRepetitionMenus() {
    EditorModel* model = model_;
    const TimeZone zone = model->services().timeZone();
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(menuSpacing);
    auto* recurrence = new KMenuField<Recurrence>(
        Recurrence::editorOptions(model->draft().calendarKind()),
        [](const Recurrence& value) { return editorText(value.displayName()); },
        modelBinding<Recurrence>(model, [model] { return model->draft().recurrence(); },
                                 [model](const Recurrence& value) {
                                     model->edit([value](EventDraft& draft) { draft.setRecurrence(value); });
                                 }));
    recurrence->setObjectName(QStringLiteral("recurrenceMenu"));
    recurrence->setAccessibleName(editorText(EditorTexts::recurrenceMenuName));
    layout->addWidget(recurrence, 1);
    // If both policies applied, the leap-day menu would win; refresh() tests them in the same
    // order and the two places must agree.
    if (model->draft().showsLeapDayPolicy(zone)) {
        auto* leap = new KMenuField<LeapDayPolicy>(
            {LeapDayPolicy::exactDate, LeapDayPolicy::februaryEnd},
            [](const LeapDayPolicy& value) { return editorText(value.displayName()); },
            modelBinding<LeapDayPolicy>(model, [model] { return model->draft().leapDayPolicy(); },
                                        [model](const LeapDayPolicy& value) {
                                            model->edit([value](EventDraft& draft) { draft.setLeapDayPolicy(value); });
                                        }));
        leap->setObjectName(QStringLiteral("leapDayMenu"));
        leap->setAccessibleName(editorText(EditorTexts::leapDayMenuName));
        layout->addWidget(leap, 1);
    } else if (model->draft().showsMonthlyPolicy(zone)) {
        // This menu shows the draft's own monthlyPolicy(), while the date title and the note go by
        // effectiveMonthlyPolicy() in the zone.
        auto* monthly = new KMenuField<MonthlyPolicy>(
            {MonthlyPolicy::fixedDay, MonthlyPolicy::monthEnd},
            [](const MonthlyPolicy& value) { return editorText(value.displayName()); },
            modelBinding<MonthlyPolicy>(model, [model] { return model->draft().monthlyPolicy(); },
                                        [model](const MonthlyPolicy& value) {
                                            model->edit([value](EventDraft& draft) { draft.setMonthlyPolicy(value); });
                                        }));
        monthly->setObjectName(QStringLiteral("monthlyMenu"));
        monthly->setAccessibleName(editorText(EditorTexts::monthlyMenuName));
        layout->addWidget(monthly, 1);
    }
    return row;
}

QWidget* EventEditorView::buildFooter() {
    auto* footer = new QWidget;
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(padding, footerVerticalPadding, padding, footerVerticalPadding);
    cancel_ = new KGhostButton(editorText(EditorTexts::cancelButton));
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    row->addWidget(cancel_);
    row->addStretch(1);
    done_ = new KPrimaryButton(editorText(EditorTexts::doneButton));
    done_->setObjectName(QStringLiteral("doneButton"));
    row->addWidget(done_);
    connect(cancel_, &QAbstractButton::clicked, this, [this] { dismiss(); });
    // No check is needed, because refresh() disables the button while canSave() is false and a
    // disabled button sends no clicks.
    connect(done_, &QAbstractButton::clicked, this, [this] { model_->save(); });
    return footer;
}

// Brings the widgets in line with the model after each `changed`, so it has to bear being run
// often: the menus and the note are rebuilt only when they differ. Nothing in it may lead to an
// edit of the draft, which would fire `changed` and enter it again.
void EventEditorView::refresh() {
    const EventDraft& draft = model_->draft();
    const TimeZone zone = model_->services().timeZone();

    // The field is where the name is typed; it follows the draft only when something else wrote it.
    const QString name = QString::fromStdString(draft.name());
    if (nameField_->toPlainText() != name) {
        // Replacing the text also loses the cursor position and the undo history, so doing this
        // after each keystroke would disturb typing.
        nameField_->setPlainText(name);
        nameField_->moveCursor(QTextCursor::End);
    }

    const auto duplicate = model_->duplicateName();
    duplicateWarning_->setVisible(duplicate.has_value());
    if (duplicate) duplicateWarning_->setText(editorText(EditorTexts::duplicateWarning(*duplicate)));

    const bool lunar = draft.calendarKind() == CalendarKind::lunar;
    // The calendar kind is asked first, so a lunar draft never counts as a solar term. Lunar
    // fields, solar term row and date row thereby exclude one another.
    const bool solarTerm = !lunar && draft.recurrence() == Recurrence::solarTerm;
    calendarKind_->setSelection(lunar ? 1 : 0);
    lunarFields_->setVisible(lunar && lunarFields_->layout()->count() > 0);
    solarTermRow_->setVisible(solarTerm);
    dateRow_->setVisible(!lunar && !solarTerm);
    // The clock is read at each refresh, so the next date is the one that holds when the row was
    // last updated.
    if (solarTerm) solarTermDate_->setText(editorText(EditorTexts::solarTermDate(draft, Clock::now(), zone)));
    dateTitle_->setText(editorText(EditorTexts::dateTitle(draft, zone)));

    solarTermRepetition_->setVisible(solarTerm);
    menusHost_->setVisible(!solarTerm);
    if (solarTerm) solarTermNote_->setText(editorText(EditorTexts::solarTermNote(draft.solarTerm())));
    // 1 stands for the leap-day menu, 2 for the monthly one and 0 for neither, tested in the order
    // buildRepetitionMenus() uses.
    const int policyMenu = draft.showsLeapDayPolicy(zone) ? 1 : draft.showsMonthlyPolicy(zone) ? 2 : 0;
    const std::pair<int, int> shape{lunar ? 1 : 0, policyMenu};
    // When a solar draft starts to show the leap-day policy, the pair goes from (0, 0) to (0, 1)
    // and the row is rebuilt. A new recurrence that leaves the pair alike keeps the row, and a
    // solar term leaves the hidden row as it was.
    if (!solarTerm && menusShape_ != shape) {
        // The choices follow the calendar kind and the policy menu comes and goes with the date.
        if (menus_) retire(menus_);
        menus_ = buildRepetitionMenus();
        menusLayout_->addWidget(menus_);
        menusShape_ = shape;
    }
    const QString note = editorText(EditorTexts::repetitionNote(draft, zone).value_or(""));
    // An unchanged note keeps its paragraph, which spares a rebuild at each keystroke in another
    // field.
    if (note != shownNote_) {
        shownNote_ = note;
        // takeAt() gives up the layout item but does not delete its widget, so both are let go:
        // the widget through retire(), the item at once.
        while (QLayoutItem* item = noteHost_->layout()->takeAt(0)) {
            if (item->widget()) retire(item->widget());
            delete item;
        }
        if (!note.isEmpty()) {
            noteHost_->layout()->addWidget(
                new KParagraph(note, notePoints, QFont::Normal, ThemeColorSlot::textSecondary));
        }
    }
    noteHost_->setVisible(!note.isEmpty());
    weekdayFields_->setVisible(!lunar && draft.recurrence() == Recurrence::yearlyWeekday &&
                               weekdayFields_->layout()->count() > 0);

    // Tried at each refresh as well as on showing, because the environment may not name an overlay
    // yet while the view is being built. Once one is found the call returns at once.
    watchOverlay();
    displayFold_->refresh();
    reminderFold_->refresh();
    extrasFold_->refresh();

    const auto validation = model_->validationMessage();
    // A draft without a name shows no validation line, so a new day does not open with a
    // complaint. An error hides the line too, which leaves at most one of the two message rows in
    // sight.
    const bool showValidation = !draft.name().empty() && validation && !model_->error();
    validationRow_->setVisible(showValidation);
    if (showValidation) validationLine_->setText(editorText(*validation));
    errorRow_->setVisible(model_->error().has_value());
    if (model_->error()) errorLine_->setText(editorText(*model_->error()));

    done_->setText(editorText(model_->saving() ? EditorTexts::savingButton : EditorTexts::doneButton));
    done_->setAccessibleName(done_->text());
    done_->setEnabled(model_->canSave());
    // The two captions differ in width, so the layout has to ask the button for its size again.
    done_->updateGeometry();
}

// The cross and the cancel button both come here. The view does not close itself: the model runs
// the callback that was given to makeEventEditor().
void EventEditorView::dismiss() { model_->close(); }

// Each side is the smaller of its maximum and the room the overlay has. Fractions are cut off, not
// rounded, so the dialog does not grow past that room.
QSize EventEditorView::sizeHint() const {
    const QSizeF room = KEnv::of(this).overlayAvailableSize;
    return {static_cast<int>(std::min(maximumWidth, room.width())), static_cast<int>(std::min(maximumHeight, room.height()))};
}

// With a fixed size, opening a fold makes the rows scroll instead of enlarging the dialog.
void EventEditorView::fitToRoom() { setFixedSize(sizeHint()); }

void EventEditorView::watchOverlay() {
    const KEnv& env = KEnv::of(this);
    // Subscribes once at most: it returns when an overlay is already watched, and also when the
    // environment names no store or no entry, leaving a later call to try again.
    if (overlayStore_ || !env.overlayStore || !env.overlayID) return;
    overlayStore_ = env.overlayStore;
    const UUID id = *env.overlayID;
    // However the panel goes (its own Esc, the main window closing), the editor's save goes with it.
    connect(overlayStore_, &KOverlayStore::entriesChanged, this, [this, id] {
        // The signal tells only that the entries changed, so the id decides whether this editor's
        // own panel has gone.
        if (overlayStore_ && !overlayStore_->contains(id)) model_->discard();
    });
}

void EventEditorView::showEvent(QShowEvent* event) {
    // Done on showing, not in the constructor, since the room comes from the environment the view
    // finds itself in.
    fitToRoom();
    watchOverlay();
    QWidget::showEvent(event);
    model_->appear();
    // A new day begins with typing its name; for an existing day the focus is left alone.
    if (model_->isNewDay()) nameField_->setFocus(Qt::OtherFocusReason);
}

void EventEditorView::paintEvent(QPaintEvent*) {
    const KEnv& env = KEnv::of(this);
    QPainter(this).fillRect(rect(), themeColor(env.theme, ThemeColorSlot::background, env.dark));
}

void EventEditorView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The button's state stands for canSave() as of the last refresh, so Return and a click
        // follow the same gate.
        if (done_->isEnabled()) model_->save();
        // Accepted even when nothing can be saved, so that the key does not travel on to the
        // widgets behind the dialog.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Finds the day the route names, makes the model and hands it to a new view. Deleting the returned
// view deletes the model as well.
EventEditorView* makeEventEditor(const EditorRoute& route, EditorServices& services, FileDialogs& fileDialogs,
                                 std::function<void()> dismiss, QWidget* parent, EditorViewFactories factories) {
    std::shared_ptr<ModelObject> event;
    if (route.eventID) event = services.event(*route.eventID);
    // The route's initial date is passed on only when there is no row; an existing day brings its
    // own date.
    auto* model = new EditorModel(services, event, event ? std::nullopt : route.initialDate, std::move(dismiss));
    return new EventEditorView(model, fileDialogs, std::move(factories), parent);
}

}  // namespace kelvo
