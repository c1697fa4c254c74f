/*
 * Shows a month grid, a typed-date row and a "today" button for picking one date. The model holds
 * the shown month and the typed text and does the calendar work; the view turns its answers into
 * widgets. A month step changes the model first and then rebuilds the day cells from it. Day
 * clicks, accepted text and the today button all end in pick, which writes the binding and then
 * runs the callback. A change of the binding repaints the day buttons but leaves the shown month
 * alone. Metrics and cells are worked out again on show, because both depend on where the picker
 * sits.
 */
#include "Kelvo/Theme/Days/CalendarPickerView.hpp"

#include <cmath>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "Kelvo/Theme/Controls/KButton.hpp"
#include "Kelvo/Theme/Controls/KIconButton.hpp"
#include "Kelvo/Theme/Environment/KAccessible.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/KRoundedFill.hpp"
#include "Kelvo/Theme/Overlays/KDialogHeader.hpp"
#include "Kelvo/Theme/Text/KEntryLook.hpp"
#include "Kelvo/Theme/Text/KLineEdit.hpp"
#include "Kelvo/Theme/Text/KText.hpp"
#include "Kelvo/Theme/Text/KTypography.hpp"
#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Support/Clock.hpp"
#include "KelvoCore/Support/DateFormatStyle.hpp"

namespace kelvo {
namespace {

constexpr qreal cellRadius = 8;
// Gap between cells in both directions. With the regular padding of 18, the 305-wide picker leaves
// 269 for the grid; six gaps take 24, so seven columns get 35 each.
constexpr int gridSpacing = 4;

// Spells the date out for use as a day button's accessible name. Calendar and formatter get the
// same zone, since midnight in one zone can fall on the previous day in another.
QString completeDate(Date date, const TimeZone& zone) {
    const DateFormatStyle format(DateFormatStyle::DateStyle::complete, DateFormatStyle::TimeStyle::omitted, "zh_CN",
                                 DateEngine::gregorianCalendar(zone), zone);
    return QString::fromStdString(format.format(date));
}

// One day of the grid: its number, on the accent while it is the bound day.
class DayButton : public KPlainButton, public KAccessibleElement {
public:
    // The predicate is called on every paint without a null check, so it must not be empty. Asking
    // it each time, instead of storing a flag, means a changed date needs nothing more than a
    // repaint.
    DayButton(int number, std::function<bool()> selected) : selected_(std::move(selected)) {
        registerFactory();
        setText(QString::number(number));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    bool accessibleSelected() const override { return selected_(); }
    bool isSelectedDay() const { return selected_(); }

    // The small fixed width keeps the digits from influencing the layout, so the grid's column
    // stretch decides how wide a day is. The height is whatever setFixedHeight last gave the
    // button.
    QSize sizeHint() const override { return {10, height()}; }
    QSize minimumSizeHint() const override { return {10, height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const KEnv& env = KEnv::of(this);
        const bool selected = selected_();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Days outside the supported range are disabled and drawn faint; the others take the
        // button's own content opacity.
        painter.setOpacity(isEnabled() ? contentOpacity() : 0.35);
        if (selected) {
            fillRoundedRect(painter, QRectF(rect()), cellRadius,
                            themeColor(env.theme, ThemeColorSlot::accent, env.dark));
        }
        const TextStyle style = KTypography::scaled(env.theme, 12);
        const FittedLine line = TextFitting::fitLine({{text(), style}}, width(), {});
        KTypography::drawLine(painter, line, QPointF((width() - line.width) / 2, (height() - line.height()) / 2),
                              themeColor(env.theme, selected ? ThemeColorSlot::onAccent : ThemeColorSlot::textPrimary,
                                         env.dark));
    }

private:
    std::function<bool()> selected_;
};

// A 1-high line in the divider colour.
class Separator : public QWidget {
public:
    Separator() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        const KEnv& env = KEnv::of(this);
        QPainter(this).fillRect(rect(), themeColor(env.theme, ThemeColorSlot::divider, env.dark));
    }
};

// The text box on its rounded card.
class InputBox : public KLineEdit {
public:
    InputBox() {
        // The line edit's own frame is turned off because paintEvent draws the rounded card in its
        // place.
        setFrame(false);
        setTextMargins(9, 9, 9, 9);
        setPlaceholderText(QStringLiteral("YYYY-MM-DD"));
        setAccessibleName(QStringLiteral("直接输入公历日期，格式为年横线月横线日"));
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        const KEnv& env = KEnv::of(this);
        {
            // This scope ends the painter before the base class paints. Qt allows one active
            // painter per widget, so the card must be finished before KLineEdit opens its own.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            fillRoundedRect(painter, QRectF(rect()), cellRadius,
                            themeColor(env.theme, ThemeColorSlot::cardBackground, env.dark));
        }
        applyEntryLook(*this, 12);
        KLineEdit::paintEvent(event);
    }
};

}  // namespace

// Members are initialised in declaration order, so date_ is ready when model_ reads it; the
// moved-from parameter must not be used there. The timeZone function has to be callable, because
// the model calls it while being constructed. An empty now falls back to the system clock. The
// first metrics come from KEnv::outside() and are replaced once the view can ask its own
// environment.
CalendarPickerView::CalendarPickerView(KBinding<Date> date, std::function<void()> onSelect,
                                       std::function<TimeZone()> timeZone, std::function<Date()> now, QWidget* parent)
    : QWidget(parent),
      date_(std::move(date)),
      onSelect_(std::move(onSelect)),
      now_(now ? std::move(now) : [] { return Clock::now(); }),
      model_(date_.get(), std::move(timeZone)),
      metrics_(DatePickerModel::metrics(KEnv::outside().overlayAvailableSize.height())),
      layout_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("calendarPicker"));
    setFixedWidth(static_cast<int>(DatePickerModel::width));

    auto* titleRow = new QWidget;
    auto* titleLayout = new QHBoxLayout(titleRow);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(4);
    title_ = new KText(QString(), 14, QFont::Medium, ThemeColorSlot::textPrimary);
    title_->setObjectName(QStringLiteral("monthTitle"));
    titleLayout->addWidget(title_, 1);
    previous_ = new KIconButton("chevron.left", QStringLiteral("上个月"), 32);
    next_ = new KIconButton("chevron.right", QStringLiteral("下个月"), 32);
    titleLayout->addWidget(previous_);
    titleLayout->addWidget(next_);
    layout_->addWidget(new KDialogHeader(QStringLiteral("关闭日期选择"), titleRow));

    gridHost_ = new QWidget;
    grid_ = new QGridLayout(gridHost_);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(gridSpacing);
    grid_->setVerticalSpacing(gridSpacing);
    // Equal stretch gives the seven columns the same share of the width whatever their contents
    // ask for.
    for (int column = 0; column < 7; ++column) grid_->setColumnStretch(column, 1);
    static const char* const weekdays[] = {"一", "二", "三", "四", "五", "六", "日"};
    for (int column = 0; column < 7; ++column) {
        auto* label = new KText(QString::fromUtf8(weekdays[column]), 11, QFont::Normal, ThemeColorSlot::textSecondary);
        weekdayLabels_.push_back(label);
        // Row 0 belongs to the weekday names, which stay for the life of the view; rebuildGrid
        // places its cells from row 1 down.
        grid_->addWidget(label, 0, column, Qt::AlignCenter);
    }
    layout_->addWidget(gridHost_);
    layout_->addWidget(new Separator);

    auto* inputRow = new QWidget;
    auto* inputLayout = new QHBoxLayout(inputRow);
    inputLayout->setContentsMargins(0, 0, 0, 0);
    inputLayout->setSpacing(8);
    input_ = new InputBox;
    input_->setObjectName(QStringLiteral("dateInput"));
    input_->setText(QString::fromStdString(model_.input()));
    inputLayout->addWidget(input_, 1);
    confirm_ = new KButton(QStringLiteral("确定"), false);
    inputLayout->addWidget(confirm_);
    layout_->addWidget(inputRow);

    invalidLine_ = new KText(QStringLiteral("请输入有效的 YYYY-MM-DD 日期，最晚为 2100-12-31"), 11, QFont::Normal,
                             ThemeColorSlot::accentPast);
    invalidLine_->setObjectName(QStringLiteral("invalidLine"));
    invalidLine_->hide();
    layout_->addWidget(invalidLine_);

    today_ = new KPlainButton;
    today_->setObjectName(QStringLiteral("todayButton"));
    today_->setAccessibleName(QStringLiteral("回到今天"));
    today_->setContent(new KText(QStringLiteral("回到今天"), 12, QFont::Normal, ThemeColorSlot::accent));
    layout_->addWidget(today_, 0, Qt::AlignHCenter);

    // The model moves before the rebuild, because rebuildGrid takes the title, the arrow states
    // and the days from the model's current month.
    connect(previous_, &QAbstractButton::clicked, this, [this] {
        model_.goBack();
        rebuildGrid();
    });
    connect(next_, &QAbstractButton::clicked, this, [this] {
        model_.goForward();
        rebuildGrid();
    });
    connect(input_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.setInput(text.toStdString()); });
    connect(input_, &QLineEdit::returnPressed, this, [this] { commitInput(); });
    connect(confirm_, &QAbstractButton::clicked, this, [this] { commitInput(); });
    connect(today_, &QAbstractButton::clicked, this, [this] { pick(model_.today(now_())); });
    // Repainting is enough here, since each button asks the model again whether it is the bound
    // day. The button list is read when the change arrives, so a rebuilt grid needs no new
    // subscription.
    date_.onChange(this, [this] {
        for (KPlainButton* day : days_) day->update();
    });

    // The cells are built with the initial metrics, and applyMetrics then corrects their heights
    // along with the spacing and margins.
    rebuildGrid();
    applyMetrics();
}

// Replaces the blank and day cells with those of the model's current month. Pointers obtained from
// dayButtons() are good only until the next call.
void CalendarPickerView::rebuildGrid() {
    // deleteLater leaves destruction to the event loop, so the pointers are still valid for the
    // removeWidget loops below. Clearing the vectors afterwards keeps later repaints and resizes
    // away from the retired cells.
    for (QWidget* cell : blankCells_) cell->deleteLater();
    for (KPlainButton* day : days_) day->deleteLater();
    for (QWidget* cell : blankCells_) grid_->removeWidget(cell);
    for (KPlainButton* day : days_) grid_->removeWidget(day);
    blankCells_.clear();
    days_.clear();

    title_->setText(QString::fromStdString(model_.title()));
    previous_->setEnabled(model_.canGoBack());
    next_->setEnabled(model_.canGoForward());
    blanks_ = model_.leadingBlanks();
    const int cell = static_cast<int>(metrics_.cellHeight);
    // Blanks fill the start of the first week. There are at most six, so they fit in row 1.
    for (int index = 0; index < blanks_; ++index) {
        auto* blank = new QWidget;
        blank->setFixedHeight(cell);
        blankCells_.push_back(blank);
        grid_->addWidget(blank, 1, index);
    }
    const TimeZone zone = model_.timeZone();
    // A month whose length the calendar cannot give has a dayCount of 0, and the loop then adds no
    // buttons.
    for (int n = 1; n <= model_.dayCount(); ++n) {
        // Captures the number, not a date, so the model resolves it against the shown month and
        // current zone at each paint. A month change must therefore be followed by a rebuild.
        auto* day = new DayButton(n, [this, n] { return model_.isSelected(n, date_.get()); });
        day->setFixedHeight(cell);
        day->setEnabled(model_.isEnabled(n));
        if (const auto date = model_.day(n)) day->setAccessibleName(completeDate(*date, zone));
        // Zero-based slot counted from the first Monday column. March 2026 starts on a Sunday and
        // has 6 blanks: day 1 takes slot 6 (row 1, column 6), day 2 slot 7 (row 2, column 0), and
        // day 31 slot 36 (row 6, column 1).
        const int position = blanks_ + n - 1;
        grid_->addWidget(day, 1 + position / 7, position % 7);
        connect(day, &QAbstractButton::clicked, this, [this, n] {
            if (const auto date = model_.day(n)) pick(*date);
        });
        days_.push_back(day);
    }
}

// Reads the overlay's height again and applies the sizes to the existing widgets without
// recreating them. A six-week month needs 25 + 6 × 31 + 6 × 4 = 235 for its grid in the regular
// sizes and 20 + 6 × 23 + 6 × 4 = 182 in the compact ones.
void CalendarPickerView::applyMetrics() {
    metrics_ = DatePickerModel::metrics(KEnv::of(this).overlayAvailableSize.height());
    layout_->setSpacing(static_cast<int>(metrics_.rowSpacing));
    const int padding = static_cast<int>(metrics_.padding);
    layout_->setContentsMargins(padding, padding, padding, padding);
    for (QWidget* label : weekdayLabels_) label->setFixedHeight(static_cast<int>(metrics_.weekdayRowHeight));
    const int cell = static_cast<int>(metrics_.cellHeight);
    for (QWidget* blank : blankCells_) blank->setFixedHeight(cell);
    for (KPlainButton* day : days_) day->setFixedHeight(cell);
}

void CalendarPickerView::showEvent(QShowEvent* event) {
    // The overlay's room and the application zone are known once the picker sits in its panel.
    applyMetrics();
    // Comes after applyMetrics so that the new cells get the refreshed height. The rebuild itself
    // is needed because enabled states and accessible names depend on the zone.
    rebuildGrid();
    QWidget::showEvent(event);
}

void CalendarPickerView::paintEvent(QPaintEvent*) {
    const KEnv& env = KEnv::of(this);
    QPainter(this).fillRect(rect(), themeColor(env.theme, ThemeColorSlot::background, env.dark));
}

// The binding is written first, so a callback that closes the popover or reads the date finds the
// new value. The callback stays the last step, and no member is used after it.
void CalendarPickerView::pick(Date date) {
    date_.set(date);
    if (onSelect_) onSelect_();
}

void CalendarPickerView::commitInput() {
    // Takes the text from the box once more, because textEdited is not emitted for text set by
    // setText.
    model_.setInput(input_->text().toStdString());
    const auto date = model_.commitInput();
    invalidLine_->setVisible(model_.invalid());
    if (date) pick(*date);
}

}  // namespace kelvo
