/*
 * Builds the lunar date controls and ties them to the draft in a loop: a control's handler edits
 * the draft through the model, and refresh, run once at construction and then on each changed
 * signal, copies the draft back into the controls. The typed year stands apart, since it stays in
 * its box until editing finishes and commitYear reads it. The day menu and the notes are replaced
 * only when they differ from the lists kept from the last time, so other edits leave those widgets
 * in place.
 */
#include "Kelvo/Views/Editor/LunarFields.hpp"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "Kelvo/Theme/Controls/KField.hpp"
#include "Kelvo/Theme/Controls/KMenuField.hpp"
#include "Kelvo/Theme/Controls/KToggle.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/KRoundedFill.hpp"
#include "Kelvo/Theme/Text/KEntryLook.hpp"
#include "Kelvo/Theme/Text/KLineEdit.hpp"
#include "Kelvo/Theme/Text/KParagraph.hpp"
#include "Kelvo/Theme/Text/KText.hpp"
#include "Kelvo/Theme/Text/KTypography.hpp"
#include "Kelvo/Views/Editor/EditorBinding.hpp"
#include "Kelvo/Views/Editor/EditorTexts.hpp"
#include "Kelvo/Views/Editor/LunarFieldRules.hpp"
#include "Kelvo/Views/Editor/LunarMonthCell.hpp"
#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Support/Clock.hpp"

namespace kelvo {
namespace {

// The year's input box: padded 11, on the card background with radius 9.
class YearEdit : public KLineEdit {
public:
    YearEdit() {
        setFrame(false);
        setTextMargins(padding, padding, padding, padding);
        setPlaceholderText(editorText(EditorTexts::lunarYearHint));
        setAccessibleName(editorText(LunarFieldRules::yearAccessibleName));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    // The box is created without a parent and put into a layout later, so its look is taken again
    // when the parent or the style changes instead of being fixed in the constructor.
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::ParentChange || event->type() == QEvent::StyleChange) follow();
        KLineEdit::changeEvent(event);
    }
    void showEvent(QShowEvent* event) override {
        follow();
        KLineEdit::showEvent(event);
    }
    void paintEvent(QPaintEvent* event) override {
        const KEnv& env = KEnv::of(this);
        {
            // Qt allows one active painter on a widget, so the inner block ends this one before
            // the base class starts its own. The background has to come first, or it would cover
            // the text.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            fillRoundedRect(painter, QRectF(rect()), cornerRadius,
                            themeColor(env.theme, ThemeColorSlot::cardBackground, env.dark));
        }
        KLineEdit::paintEvent(event);
    }

private:
    static constexpr int padding = 11;
    static constexpr qreal cornerRadius = 9;
    static constexpr qreal fontPoints = 13;

    // The environment's colours and scale, taken when the field shows or moves.
    void follow() { applyEntryLook(*this, fontPoints); }
};

QString yearText(std::int64_t year) { return QString::number(year); }

QString dayName(std::int64_t day) { return QString::fromStdString(DateEngine::lunarDayName(static_cast<int>(day))); }

}  // namespace

// The changed signal is connected and refresh is run only after the controls exist, because
// refresh uses them without null checks. The day menu is the exception: it is still null here, and
// the first refresh creates it.
LunarFields::LunarFields(EditorModel* model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("lunarFieldGroup"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);

    yearEdit_ = new YearEdit;
    yearEdit_->setObjectName(QStringLiteral("lunarYear"));
    // Comes on Return as well as on loss of focus, so commitYear can run twice for one typed year.
    // The second run finds the draft's year already in the box and makes no edit.
    connect(yearEdit_, &QLineEdit::editingFinished, this, [this] { commitYear(); });
    auto* yearRow = new QWidget;
    auto* yearLayout = new QHBoxLayout(yearRow);
    yearLayout->setContentsMargins(0, 0, 0, 0);
    yearLayout->setSpacing(yearRowSpacing);
    yearLayout->addWidget(yearEdit_, 1, Qt::AlignVCenter);
    auto* yearUnit = new KText(editorText(EditorTexts::lunarYearUnit), yearUnitPoints, QFont::Normal,
                               ThemeColorSlot::textPrimary);
    yearLayout->addWidget(yearUnit, 0, Qt::AlignVCenter);
    yearField_ = new KField(editorText(LunarFieldRules::yearTitle), yearRow);
    // An empty alignment lets the row fill the width it is given, so the expanding year box can
    // grow with it.
    yearField_->layout()->setAlignment(yearRow, Qt::Alignment());
    layout->addWidget(yearField_);

    auto* date = new QWidget;
    auto* dateLayout = new QVBoxLayout(date);
    dateLayout->setContentsMargins(0, 0, 0, 0);
    dateLayout->setSpacing(dateSpacing);
    auto* grid = new QWidget;
    auto* gridLayout = new QGridLayout(grid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setHorizontalSpacing(gridSpacing);
    gridLayout->setVerticalSpacing(gridSpacing);
    const auto names = LunarFieldRules::monthNames();
    for (int index = 0; index < static_cast<int>(names.size()); ++index) {
        auto* cell = new LunarMonthCell(QString::fromStdString(names[static_cast<std::size_t>(index)]));
        // The handler keeps its own copy of the month, since it runs long after the loop has
        // ended.
        const std::int64_t month = index + 1;
        // Only the month: a leap month chosen before stays leap.
        connect(cell, &QAbstractButton::clicked, this,
                [this, month] { model_->edit([month](EventDraft& draft) { draft.setLunarMonth(month); }); });
        // Fills row by row, six to a row: index 7, the eighth month, lands in row 1, column 1.
        gridLayout->addWidget(cell, index / gridColumns, index % gridColumns);
        monthCells_.push_back(cell);
    }
    // Equal stretch shares spare width evenly among the columns, however long the month names are.
    for (int column = 0; column < gridColumns; ++column) gridLayout->setColumnStretch(column, 1);
    dateLayout->addWidget(grid);
    auto* dayHost = new QWidget;
    // The menu gets a host of its own, so rebuildDayMenu can swap it without having to find its
    // place in the date layout.
    dayMenuHost_ = new QVBoxLayout(dayHost);
    dayMenuHost_->setContentsMargins(0, 0, 0, 0);
    dateLayout->addWidget(dayHost);
    auto* dateField = new KField(editorText(EditorTexts::lunarDateTitle), date);
    dateField->layout()->setAlignment(date, Qt::Alignment());
    layout->addWidget(dateField);

    leapSwitch_ = new KToggle(editorText(EditorTexts::leapMonthToggle));
    leapSwitch_->setObjectName(QStringLiteral("leapSwitch"));
    // Listens to clicked and not to toggled: setChecked in refresh emits toggled as well, which
    // would write the draft's own value back into it.
    connect(leapSwitch_, &QAbstractButton::clicked, this,
            [this](bool on) { model_->edit([on](EventDraft& draft) { draft.setIsLeapMonth(on); }); });
    layout->addWidget(leapSwitch_, 0, Qt::AlignLeft);

    notesHost_ = new QWidget;
    notesLayout_ = new QVBoxLayout(notesHost_);
    notesLayout_->setContentsMargins(0, 0, 0, 0);
    notesLayout_->setSpacing(noteSpacing);
    layout->addWidget(notesHost_);

    connect(model_, &EditorModel::changed, this, [this] { refresh(); });
    refresh();
}

QStringList LunarFields::notes() const {
    QStringList texts;
    for (std::string_view note : shownNotes_) texts << editorText(note);
    return texts;
}

QStringList LunarFields::dayNames() const {
    QStringList names;
    for (const std::int64_t day : dayOptions_) names << dayName(day);
    return names;
}

// Typing 2025 over a draft at 2024 edits the draft, while "abc" gives no number and skips the
// edit. Both end with setText, which also clears the box's modified mark, so refresh may write the
// box again from then on.
void LunarFields::commitYear() {
    if (!model_) return;
    if (const auto year = LunarFieldRules::year(yearEdit_->text().toStdString())) {
        // An unchanged year makes no edit, so merely leaving the field does not touch the draft.
        if (*year != model_->draft().lunarSolarYear()) {
            model_->edit([year](EventDraft& draft) { draft.setLunarSolarYear(*year); });
        }
    }
    // The rules may have moved the year (past 2100), and text that does not read goes back.
    yearEdit_->setText(yearText(model_->draft().lunarSolarYear()));
}

void LunarFields::refresh() {
    const EventDraft& draft = model_->draft();
    yearField_->setVisible(LunarFieldRules::showsYear(*model_));
    // The year is read when typing ends; until then the typed text stays.
    if (!yearEdit_->isModified()) yearEdit_->setText(yearText(draft.lunarSolarYear()));
    for (std::size_t index = 0; index < monthCells_.size(); ++index) {
        // Cells count from 0 and months from 1, so lunar month 8 selects the cell at index 7.
        monthCells_[index]->setSelected(draft.lunarMonth() == static_cast<std::int64_t>(index) + 1);
    }
    const auto days = draft.selectableLunarDays(model_->services().timeZone());
    // The null test is needed beside the comparison: an empty first list would equal the empty
    // dayOptions_, and no menu would be made at all.
    if (!dayMenu_ || days != dayOptions_) rebuildDayMenu(days);
    leapSwitch_->setChecked(draft.isLeapMonth());
    leapSwitch_->setEnabled(LunarFieldRules::leapSwitchEnabled(*model_));
    const auto notes = LunarFieldRules::notes(*model_, Clock::now());
    // Compares the texts in order, so the paragraphs are built again only when a note comes, goes
    // or changes.
    if (notes != shownNotes_) showNotes(notes);
}

// Replaces the whole menu, because its choices are handed over when it is constructed. The list is
// stored first, as refresh compares against it and dayNames reads it.
void LunarFields::rebuildDayMenu(const std::vector<std::int64_t>& days) {
    dayOptions_ = days;
    if (dayMenu_) {
        // The old menu may be the one whose choice is running; it goes on a later turn.
        dayMenu_->hide();
        // Without its parent the old menu leaves the layout at once, and a search by object name
        // under this widget finds only the new one.
        dayMenu_->setParent(nullptr);
        dayMenu_->deleteLater();
    }
    // The binding captures this plain pointer and not the widget, so the model must be alive
    // whenever the menu reads or writes the day.
    EditorModel* model = model_;
    auto* menu = new KMenuField<std::int64_t>(
        days, [](const std::int64_t& day) { return dayName(day); },
        modelBinding<std::int64_t>(model, [model] { return model->draft().lunarDay(); },
                                   [model](const std::int64_t& day) {
                                       model->edit([day](EventDraft& draft) { draft.setLunarDay(day); });
                                   }));
    menu->setObjectName(QStringLiteral("lunarDayMenu"));
    menu->setAccessibleName(editorText(EditorTexts::lunarDateTitle));
    dayMenu_ = menu;
    dayMenuHost_->addWidget(menu);
}

void LunarFields::showNotes(const std::vector<std::string_view>& notes) {
    // Only views are kept here, so the texts must outlive this widget. The rules return constants,
    // which do.
    shownNotes_ = notes;
    // takeAt gives null once the layout is empty, which ends the loop. It hands over the layout
    // item but not the widget inside, so each needs its own deletion.
    while (QLayoutItem* item = notesLayout_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // deleteLater waits for the event loop, so without hiding, the old paragraph could
            // still be drawn among the new ones.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    for (std::string_view note : notes) {
        notesLayout_->addWidget(
            new KParagraph(editorText(note), notePoints, QFont::Normal, ThemeColorSlot::accentPast));
    }
    // A hidden host takes no spacing in the outer layout, so no gap of 14 stays below the switch
    // when there are no notes.
    notesHost_->setVisible(!notes.empty());
}

}  // namespace kelvo
