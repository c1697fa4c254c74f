/*
 * Lays out a card of title and value rows, with an optional divider and note below them. Each row
 * paints its title and holds its value as a child widget, placed by hand without a layout, so the
 * row itself answers for height, position and font changes. Measuring, placing and painting share
 * the same column arithmetic and baseline offsets, and have to stay in step. The card keeps a copy
 * of the rows it shows and replaces its widgets when a different set arrives.
 */
#include "Kelvo/Views/Detail/EventDetailInformationView.hpp"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "Kelvo/Theme/Containers/KDivider.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/ThemeColor.hpp"
#include "Kelvo/Theme/Text/KTypography.hpp"
#include "Kelvo/Views/Detail/DetailSelectableText.hpp"
#include "Kelvo/Views/Detail/DetailTexts.hpp"

namespace kelvo {

DetailInfoRow::DetailInfoRow(const InfoRow& row, QWidget* parent)
    : QWidget(parent),
      title_(row.title),
      value_(new DetailSelectableText(row.value, points, QFont::Normal, ThemeColorSlot::textPrimary, this)) {
    // The title is painted, so the value carries it for assistive technology.
    value_->setAccessibleName(row.title + QStringLiteral(" ") + row.value);
    // The height depends on how the texts wrap, so the policy says the same as
    // hasHeightForWidth().
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

TextStyle DetailInfoRow::titleStyle() const { return KTypography::scaled(KEnv::of(this).theme, points); }

FittedParagraph DetailInfoRow::fittedTitle() const {
    return TextFitting::fitParagraph(title_, titleStyle(), titleWidth, {});
}

// Lines up the first baselines by moving the title down when the value's baseline is lower. With
// the title's at 12 and the value's at 15, the title starts at 3 and valueTop() is 0. A title
// without lines counts as baseline 0.
qreal DetailInfoRow::titleTop() const {
    const FittedParagraph title = fittedTitle();
    const qreal titleBaseline = title.lines.empty() ? 0 : title.lines.front().baseline;
    return std::max<qreal>(0, value_->firstBaseline() - titleBaseline);
}

// The opposite case of titleTop(): a title baseline of 15 against 12 puts the value at 3 and the
// title at 0, so at most one of the two moves. Rounded, since widget geometry is in whole pixels.
int DetailInfoRow::valueTop() const {
    const FittedParagraph title = fittedTitle();
    const qreal titleBaseline = title.lines.empty() ? 0 : title.lines.front().baseline;
    return static_cast<int>(std::lround(std::max<qreal>(0, titleBaseline - value_->firstBaseline())));
}

// The taller column decides, each counted with its own top offset. A width of 300 leaves the value
// 300 - 70 - 20 = 210; a row narrower than the title column still measures the value at 1, never
// at zero or below.
int DetailInfoRow::heightForWidth(int width) const {
    const int valueWidth = std::max(1, width - static_cast<int>(titleWidth) - spacing);
    const int value = valueTop() + value_->heightForWidth(valueWidth);
    const qreal title = titleTop() + fittedTitle().height;
    return std::max(value, static_cast<int>(std::ceil(title)));
}

QSize DetailInfoRow::sizeHint() const {
    const int width = static_cast<int>(titleWidth) + spacing + value_->sizeHint().width();
    return {width, heightForWidth(width)};
}

// Once the row has a width, the height is measured at that width, so it fits the text as it wraps
// now; before that, the minimum width stands in.
QSize DetailInfoRow::minimumSizeHint() const {
    const int width = static_cast<int>(titleWidth) + spacing + value_->minimumSizeHint().width();
    return {width, heightForWidth(this->width() > 0 ? this->width() : width)};
}

void DetailInfoRow::resizeEvent(QResizeEvent*) { placeValue(); }

// Has to use the same value width as heightForWidth(), or the value would be cut off or leave a
// gap.
void DetailInfoRow::placeValue() {
    const int left = static_cast<int>(titleWidth) + spacing;
    const int valueWidth = std::max(1, width() - left);
    value_->setGeometry(left, valueTop(), valueWidth, value_->heightForWidth(valueWidth));
}

// The value's font follows the theme: the row takes its new height and place.
bool DetailInfoRow::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // With no layout on the row, Qt reports a change in the value's size hint to it as a
    // LayoutRequest. The parent layout is told first, then the value is placed again, as the row's
    // own size may stay the same and bring no resize.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::FontChange) {
        updateGeometry();
        placeValue();
    }
    return handled;
}

void DetailInfoRow::paintEvent(QPaintEvent*) {
    const KEnv& env = KEnv::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = themeColor(env.theme, ThemeColorSlot::textSecondary, env.dark);
    const FittedParagraph title = fittedTitle();
    const qreal top = titleTop();
    for (const FittedParagraphLine& line : title.lines) {
        title.style.draw(painter, QPointF(line.x, top + line.baseline), line.text, colour);
    }
}

// The content widget is created here so that the same pointer can reach both the base class and
// content_.
EventDetailInformationView::EventDetailInformationView(const InfoRows& rows, QWidget* parent)
    : EventDetailInformationView(new QWidget, rows, parent) {}

EventDetailInformationView::EventDetailInformationView(QWidget* content, const InfoRows& rows, QWidget* parent)
    : KSurface(content, parent), content_(content), rows_(rows) {
    setObjectName(QStringLiteral("detailInformation"));
    // The values wrap and the note fills the card, so the stack takes the card's whole width.
    layout()->setAlignment(content_, Qt::AlignTop);
    auto* stack = new QVBoxLayout(content_);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(spacing);
    // Needs the stack already set on content_, since it fetches it from there.
    build();
}

void EventDetailInformationView::setRows(const InfoRows& rows) {
    if (rows == rows_) return;
    rows_ = rows;
    build();
}

// Deleted rows leave the child list at once, so this gives just the current rows, in the order
// build() created them.
std::vector<DetailInfoRow*> EventDetailInformationView::rowViews() const {
    const QList<DetailInfoRow*> found = content_->findChildren<DetailInfoRow*>(Qt::FindDirectChildrenOnly);
    return {found.begin(), found.end()};
}

void EventDetailInformationView::build() {
    QLayout* stack = content_->layout();
    // takeAt() hands over the layout item but leaves its widget a child of content_, so both are
    // deleted here. Immediate deletion keeps old rows out of rowViews().
    while (QLayoutItem* item = stack->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The widgets behind both pointers are gone by now; without a new note they have to stay null.
    divider_ = nullptr;
    note_ = nullptr;
    for (const InfoRow& row : rows_.rows) stack->addWidget(new DetailInfoRow(row, content_));
    if (rows_.note) {
        divider_ = new KDivider(0, content_);
        note_ = new DetailSelectableText(*rows_.note, notePoints, QFont::Normal, ThemeColorSlot::textPrimary, content_);
        note_->setObjectName(QStringLiteral("detailNote"));
        note_->setAccessibleName(QString::fromUtf8(DetailTexts::noteLabel) + QStringLiteral(" ") + *rows_.note);
        stack->addWidget(divider_);
        stack->addWidget(note_);
    }
}

}  // namespace kelvo
