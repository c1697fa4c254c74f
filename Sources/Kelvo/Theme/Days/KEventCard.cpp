/*
 * Shows one day as a row: an icon tile painted straight onto the widget, with child widgets placed
 * by hand for the name, date, repetition tag and countdown badge. refresh() turns the stored day
 * and moment, read in the time zone found by walking up the parents, into tile, texts and badge,
 * then lays the row out again. The size hints and layoutParts() rely on the same metrics and
 * spacings, so they have to change together.
 */
#include "Kelvo/Theme/Days/KEventCard.hpp"

#include <cmath>

#include <QEvent>
#include <QPainter>

#include "Kelvo/Theme/Days/CountdownBadgeView.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Text/KText.hpp"

namespace kelvo {
namespace {

constexpr qreal subtitlePoints = 11;
constexpr qreal tagPoints = 9;
const QMarginsF tagPadding(5, 2, 5, 2);


}  // namespace

// metrics() is already called while name_ is being initialised, so compact_ has to stay declared
// before name_ in the class.
KEventCard::KEventCard(const Event& event, Date now, bool compact, QWidget* parent)
    : QWidget(parent),
      compact_(compact),
      event_(event),
      now_(now),
      name_(new KText({}, metrics().namePoints, QFont::Medium, ThemeColorSlot::textPrimary, this)),
      date_(new KText({}, subtitlePoints, QFont::Normal, ThemeColorSlot::textSecondary, this)),
      tag_(new KText({}, tagPoints, QFont::Medium, ThemeColorSlot::accent, this)),
      badge_(new CountdownBadgeView(this)) {
    tag_->setCapsule(ThemeColorSlot::accentSoft, tagPadding);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    refresh();
}

void KEventCard::setDay(const Event& event, Date now) {
    event_ = event;
    now_ = now;
    refresh();
}

// Qt sends ParentChange only to the widget that was itself reparented, so changeEvent() does not
// notice when an ancestor moves.
void KEventCard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // An ancestor may have moved into a window with another zone since.
    refresh();
}

void KEventCard::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ParentChange) refresh();
}

void KEventCard::refresh() {
    const Event& event = event_;
    const Date now = now_;
    const TimeZone zone = KEnv::of(this).timeZone();
    tile_ = KIconTile{event.iconFile(), event.calendarKind(), event.shownPresetIcon(), metrics().tileSide, std::nullopt,
                      event.name(), std::nullopt};
    name_->setText(QString::fromStdString(event.name()));
    const std::optional<Date> next = event.nextDate(now, zone);
    date_->setText(next ? QString::fromStdString(event.dateLabelOn(*next, zone)) : QStringLiteral("支持范围内无下一次"));
    const QString tag = QString::fromStdString(event.shortRecurrenceLabel());
    tag_->setText(tag);
    tag_->setVisible(!tag.isEmpty());
    badge_->setDay(event, now);
    updateGeometry();
    // Called directly because new texts can leave the card's size unchanged, and then no
    // resizeEvent() would place the children again.
    layoutParts();
    update();
}

qreal KEventCard::contentHeight() const {
    const qreal nameHeight = name_->sizeHint().height();
    // isVisibleTo() tells whether the tag would show once the card does; isVisible() would be
    // false before the first show and leave the tag out of the height.
    const qreal subtitleHeight = std::max(date_->sizeHint().height(), tag_->isVisibleTo(this) ? tag_->sizeHint().height() : 0);
    const qreal column = nameHeight + rowSpacing + subtitleHeight;
    return std::max({metrics().tileSide, column, static_cast<qreal>(badge_->sizeHint().height())});
}

QSize KEventCard::sizeHint() const {
    const Metrics& m = metrics();
    const qreal width = 2 * m.horizontalPadding + m.tileSide + columnSpacing + name_->sizeHint().width() + minimumGap +
                        m.countdownWidth;
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(contentHeight() + 2 * m.verticalPadding))};
}

QSize KEventCard::minimumSizeHint() const {
    const Metrics& m = metrics();
    // The two column gaps cover columnSpacing and minimumGap, both 12. A regular card needs 32 +
    // 42 + 24 + 120 = 218, at which width layoutParts() has exactly 0 left for text.
    return {static_cast<int>(std::ceil(2 * m.horizontalPadding + m.tileSide + 2 * columnSpacing + m.countdownWidth)),
            sizeHint().height()};
}

QRectF KEventCard::tileRect() const {
    const Metrics& m = metrics();
    return {m.horizontalPadding, (height() - m.tileSide) / 2, m.tileSide, m.tileSide};
}

void KEventCard::layoutParts() {
    const Metrics& m = metrics();
    const auto whole = [](qreal value) { return static_cast<int>(std::round(value)); };

    const qreal badgeLeft = width() - m.horizontalPadding - m.countdownWidth;
    const int badgeHeight = badge_->sizeHint().height();
    badge_->setGeometry(whole(badgeLeft), whole((height() - badgeHeight) / 2.0), whole(m.countdownWidth), badgeHeight);

    const qreal textLeft = m.horizontalPadding + m.tileSide + columnSpacing;
    // In a regular card 400 wide the badge starts at 264 and the text at 70, which leaves 264 - 12
    // - 70 = 182; a card that is too narrow gives 0, not a negative width.
    const qreal textWidth = std::max<qreal>(0, badgeLeft - minimumGap - textLeft);
    const int nameHeight = name_->sizeHint().height();
    const bool tagged = tag_->isVisibleTo(this);
    const int tagWidth = tagged ? std::min(tag_->sizeHint().width(), whole(textWidth)) : 0;
    const int subtitleHeight = std::max(date_->sizeHint().height(), tagged ? tag_->sizeHint().height() : 0);
    const qreal columnTop = (height() - (nameHeight + rowSpacing + subtitleHeight)) / 2;
    name_->setGeometry(whole(textLeft), whole(columnTop), std::min(name_->sizeHint().width(), whole(textWidth)),
                       nameHeight);

    const qreal subtitleTop = columnTop + nameHeight + rowSpacing;
    // The tag takes its width first and the date gives way: with 182 of room and a tag 40 wide,
    // the date gets at most 136.
    const qreal dateRoom = std::max<qreal>(0, textWidth - (tagged ? tagWidth + subtitleSpacing : 0));
    const int dateWidth = std::min(date_->sizeHint().width(), whole(dateRoom));
    const int dateHeight = date_->sizeHint().height();
    date_->setGeometry(whole(textLeft), whole(subtitleTop + (subtitleHeight - dateHeight) / 2.0), dateWidth, dateHeight);
    if (tagged) {
        const int tagHeight = tag_->sizeHint().height();
        tag_->setGeometry(whole(textLeft + dateWidth + subtitleSpacing),
                          whole(subtitleTop + (subtitleHeight - tagHeight) / 2.0), tagWidth, tagHeight);
    }
}

void KEventCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutParts();
}

// With no QLayout to place the children, the LayoutRequest that Qt posts to the parent after a
// child's updateGeometry() has to be answered here.
bool KEventCard::event(QEvent* event) {
    // A new theme resizes the texts.
    if (event->type() == QEvent::LayoutRequest) layoutParts();
    return QWidget::event(event);
}

void KEventCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    tile_.paint(painter, tileRect().topLeft(), KEnv::of(this));
}

}  // namespace kelvo
