/*
 * Lays out the panel for one calendar day: a heading with title and count, a body, and a create
 * button, with AgendaModel supplying the texts and carrying out clicks. The constructor builds the
 * fixed parts and then the body; for a day that differs, setDay() updates the texts and replaces
 * the body, which holds either scrolling rows or the empty-day text. The list's height depends on
 * the room given by the environment, so it is set at each rebuild and again when the agenda is
 * shown.
 */
#include "Kelvo/Views/Calendar/CalendarDayAgenda.hpp"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QVBoxLayout>

#include "Kelvo/Theme/Containers/KScrollView.hpp"
#include "Kelvo/Theme/Controls/KButton.hpp"
#include "Kelvo/Theme/Controls/KIconButton.hpp"
#include "Kelvo/Theme/Days/KIconTile.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/KRoundedFill.hpp"
#include "Kelvo/Theme/Overlays/KDialogHeader.hpp"
#include "Kelvo/Theme/Text/KText.hpp"
#include "Kelvo/Theme/Text/KTypography.hpp"
#include "Kelvo/Views/Calendar/CalendarTexts.hpp"
#include "KelvoIconLibrary/SymbolLibrary.hpp"

namespace kelvo {
namespace {

// A row's two texts fitted to one width, with the height they take together, the gap between them
// included.
struct RowText {
    FittedParagraph name;
    FittedLine recurrence;
    qreal height() const { return name.height + AgendaRowButton::textSpacing + recurrence.height(); }
};

// Measuring and painting both fit through here, so the height a row reserves matches the text
// drawn in it. The name may wrap up to nameLines; the recurrence stays on one line.
RowText fitRowText(const AgendaRow& row, const ThemeTokens& theme, qreal width) {
    TextFitting::ParagraphLimits limits;
    limits.maximumLines = AgendaRowButton::nameLines;
    return {TextFitting::fitParagraph(row.look.name, KTypography::scaled(theme, AgendaRowButton::namePoints, QFont::Medium),
                                      width, limits),
            TextFitting::fitLine({{row.recurrence, KTypography::scaled(theme, AgendaRowButton::recurrencePoints)}}, width, {})};
}

}  // namespace

AgendaRowButton::AgendaRowButton(AgendaRow row, QWidget* parent) : KPlainButton(parent), row_(std::move(row)) {
    setAccessibleName(row_.accessibleName);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setHitCornerRadius(cornerRadius);
}

qreal AgendaRowButton::textWidth(qreal width) const {
    // What remains after the side paddings, the tile, the chevron and their gaps; a narrow row
    // gives 0 instead of a negative width.
    return std::max<qreal>(0, width - 2 * padding - tileSide - spacing - chevronGap - chevronSide);
}

int AgendaRowButton::heightForWidth(int width) const {
    const RowText text = fitRowText(row_, KEnv::of(this).theme, textWidth(width));
    // The taller of tile and text decides, so a short name still leaves room for the whole tile.
    return static_cast<int>(std::ceil(std::max(tileSide, text.height()) + 2 * padding));
}

QSize AgendaRowButton::sizeHint() const {
    // The agenda's width is fixed, so a row's width is known before any layout runs, and with it
    // the wrapped height.
    const int width = CalendarDayAgenda::width - 2 * CalendarDayAgenda::padding;
    return {width, heightForWidth(width)};
}

QSize AgendaRowButton::minimumSizeHint() const { return {0, sizeHint().height()}; }

void AgendaRowButton::paintEvent(QPaintEvent*) {
    const KEnv& env = KEnv::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(contentOpacity());
    fillRoundedRect(painter, QRectF(rect()), cornerRadius, themeColor(env.theme, ThemeColorSlot::cardBackground, env.dark));

    const RowText text = fitRowText(row_, env.theme, textWidth(width()));
    // Tile, text block and chevron are each centred on this line, so they stay aligned when the
    // name wraps.
    const qreal middle = height() / 2.0;
    const KIconTile tile{row_.look.iconFile, row_.look.calendarKind, row_.look.icon, tileSide, std::nullopt,
                         row_.look.name.toStdString(), std::nullopt};
    tile.paint(painter, QPointF(padding, middle - tileSide / 2), env);

    const qreal left = padding + tileSide + spacing;
    const qreal top = middle - text.height() / 2;
    const QColor nameColor = themeColor(env.theme, ThemeColorSlot::textPrimary, env.dark);
    for (const FittedParagraphLine& line : text.name.lines) {
        text.name.style.draw(painter, QPointF(left + line.x, top + line.baseline), line.text, nameColor);
    }
    KTypography::drawLine(painter, text.recurrence, QPointF(left, top + text.name.height + textSpacing),
                          themeColor(env.theme, ThemeColorSlot::textSecondary, env.dark));

    // Without the symbol its space stays empty, since textWidth() subtracts it either way.
    if (const auto chevron = SymbolLibrary::image("chevron.right")) {
        chevron->draw(painter, QRectF(width() - padding - chevronSide, middle - chevronSide / 2, chevronSide, chevronSide),
                      themeColor(env.theme, ThemeColorSlot::textSecondary, env.dark));
    }
}

// The dismiss callback looks up the environment when it is called, not here, because the agenda is
// not yet in its panel during construction.
CalendarDayAgenda::CalendarDayAgenda(ViewServices& services, const EventCalendarDay& day, QWidget* parent)
    : QWidget(parent), model_(services, day, [this] { KEnv::of(this).dismiss(); }), layout_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("dayAgenda"));
    setFixedWidth(width);
    layout_->setContentsMargins(padding, padding, padding, padding);
    layout_->setSpacing(spacing);

    auto* heading = new QVBoxLayout;
    heading->setContentsMargins(0, 0, 0, 0);
    heading->setSpacing(headerSpacing);
    title_ = new KText(model_.title(), titlePoints, QFont::Medium, ThemeColorSlot::textPrimary);
    title_->setObjectName(QStringLiteral("agendaTitle"));
    header_ = new KDialogHeader(QString::fromUtf8(CalendarTexts::agendaCloseLabel), title_);
    heading->addWidget(header_);
    count_ = new KText(model_.countText(), countPoints, QFont::Normal, ThemeColorSlot::textSecondary);
    count_->setObjectName(QStringLiteral("agendaCount"));
    heading->addWidget(count_);
    layout_->addLayout(heading);

    create_ = new KGhostButton(QString::fromUtf8(CalendarTexts::createButton));
    create_->setSystemImage("plus");
    create_->setObjectName(QStringLiteral("agendaCreate"));
    connect(create_, &QAbstractButton::clicked, this, [this] { model_.create(); });
    layout_->addWidget(create_, 0, Qt::AlignLeft);
    // Comes last because makeBody() inserts below the heading and links the close and create
    // buttons in the tab order, so both must exist.
    makeBody();
}

void CalendarDayAgenda::setDay(const EventCalendarDay& day) {
    const std::vector<EventOccurrence>& shown = model_.day().occurrences;
    // The sizes are compared before std::equal, which reads as many elements from the new day as
    // are shown and would run past the end of a shorter one.
    const bool same = day.date == model_.day().date && day.occurrences.size() == shown.size() &&
                      std::equal(shown.begin(), shown.end(), day.occurrences.begin(),
                                 [](const EventOccurrence& a, const EventOccurrence& b) {
                                     return a.event == b.event && a.date == b.date;
                                 });
    // An equal day keeps its widgets, and with them the keyboard focus and the scroll position.
    if (same) return;
    model_.setDay(day);
    title_->setText(model_.title());
    count_->setText(model_.countText());
    makeBody();
}

void CalendarDayAgenda::makeBody() {
    if (body_) {
        // The old body leaves the layout and is hidden at once, but deleted only from the event
        // loop, so a row whose signal led here would not be destroyed in the middle of its own
        // call.
        layout_->removeWidget(body_);
        body_->hide();
        body_->deleteLater();
    }
    // These point into the old body. list_ stays null for an empty day, which fitList() checks.
    list_ = nullptr;
    empty_ = nullptr;
    rows_.clear();
    body_ = new QWidget;
    auto* box = new QVBoxLayout(body_);
    box->setContentsMargins(0, 0, 0, 0);
    if (model_.isEmpty()) {
        empty_ = new KText(QString::fromUtf8(CalendarTexts::agendaEmpty), emptyPoints, QFont::Normal,
                           ThemeColorSlot::textSecondary);
        empty_->setObjectName(QStringLiteral("agendaEmpty"));
        box->setContentsMargins(0, emptyPadding, 0, emptyPadding);
        box->addWidget(empty_);
    } else {
        auto* column = new QWidget;
        auto* rows = new QVBoxLayout(column);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(rowSpacing);
        for (std::size_t index = 0; index < model_.rows().size(); ++index) {
            auto* row = new AgendaRowButton(model_.rows()[index]);
            row->setObjectName(QStringLiteral("agendaRow"));
            // The index matches the model because setDay() rebuilds the buttons right after the
            // model's rows.
            connect(row, &QAbstractButton::clicked, this, [this, index] { model_.open(index); });
            rows->addWidget(row);
            rows_.push_back(row);
        }
        // Takes up spare height below the rows, so they stay together at the top.
        rows->addStretch(1);
        list_ = new KScrollView(false, column);
        list_->setObjectName(QStringLiteral("agendaList"));
        // Tab reaches every row and the list scrolls to it; a stop of its own would wear the first
        // row's focus ring and do nothing on Space.
        list_->setFocusPolicy(Qt::NoFocus);
        box->addWidget(list_);
    }
    // Between the heading and the create button, for the eye and for Tab alike: the button was made first.
    layout_->insertWidget(1, body_);
    // setTabOrder() links two widgets of the same window, so this follows the insertion. The chain
    // runs from the close button through the rows to the create button; without rows the first
    // leads straight to the last.
    QWidget* previous = header_->closeButton();
    for (AgendaRowButton* row : rows_) {
        setTabOrder(previous, row);
        previous = row;
    }
    setTabOrder(previous, create_);
    fitList();
}

void CalendarDayAgenda::fitList() {
    // The height is fixed to the smaller of the rows' nominal height and the granted room; beyond
    // that the list scrolls.
    if (list_) list_->setFixedHeight(static_cast<int>(std::round(model_.listHeight(KEnv::of(this).overlayAvailableSize.height()))));
}

void CalendarDayAgenda::showEvent(QShowEvent* event) {
    // The room granted to the overlay is known once the agenda sits in its panel.
    fitList();
    QWidget::showEvent(event);
}

void CalendarDayAgenda::paintEvent(QPaintEvent*) {
    const KEnv& env = KEnv::of(this);
    QPainter(this).fillRect(rect(), themeColor(env.theme, ThemeColorSlot::background, env.dark));
}

}  // namespace kelvo
