/*
 * Turns one DayEntry into what a widget shows, links to and reads aloud. The theme, the time zone
 * and the entry's rows go into a card, whose body for a given size is a display list. Painting,
 * hit testing and the accessible text each lay that list out anew, so callers must pass the same
 * size and margin to all three, or the links and readings will not match the picture.
 */
#include "KelvoWidgets/View/WidgetEntryView.hpp"

#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include <QPainter>
#include <QStringList>

#include "KelvoCore/WidgetArchive/WidgetDeepLink.hpp"
#include "KelvoWidgetSupport/WidgetCard/WidgetCardPainter.hpp"
#include "KelvoWidgetSupport/WidgetCard/WidgetColor.hpp"

namespace kelvo::widgets {
namespace {

using List = WidgetCardDisplayList;

// Clamped at zero: a width of 20 with a margin of 16 gives 0, not -12.
QSizeF inner(const QSizeF& size, qreal margin) {
    return {std::max<qreal>(0, size.width() - 2 * margin), std::max<qreal>(0, size.height() - 2 * margin)};
}

// The readings of the items from `index` to the end of the enclosing element: each element whose
// children combine reads as one text, a labelled one as its label.
void readElements(const std::vector<List::Item>& items, std::size_t& index, QStringList& readings,
                  QStringList* combined) {
    // The index is shared with the nested calls: each consumes its element up to the end marker,
    // and the caller resumes just after it.
    while (index < items.size()) {
        const List::Item& item = items[index++];
        if (std::holds_alternative<List::EndAccessibilityElement>(item)) return;
        if (const auto* element = std::get_if<List::AccessibilityElement>(&item)) {
            if (element->label) {
                // The children are still walked, because that is what moves the index past the
                // matching end marker; their own readings are dropped in favour of the label.
                QStringList ignored;
                readElements(items, index, ignored, nullptr);
                (combined ? *combined : readings).append(*element->label);
            } else if (element->children == List::AccessibilityElement::Children::combine) {
                // Direct texts land in `parts`, while children that do not combine land in
                // `nested` and are appended afterwards. A text "A", such a child holding "B" and a
                // text "C" therefore read as "A C B".
                QStringList parts;
                QStringList nested;
                readElements(items, index, nested, &parts);
                parts.append(nested);
                if (!parts.isEmpty()) (combined ? *combined : readings).append(parts.join(QLatin1Char(' ')));
            } else {
                readElements(items, index, readings, nullptr);
            }
            continue;
        }
        if (const auto* text = std::get_if<List::Text>(&item)) {
            (combined ? *combined : readings).append(text->text);
        }
    }
}

}  // namespace

WidgetEntryView::WidgetEntryView(DayEntry entry, WidgetCardKind kind, Environment environment)
    : entry_(std::move(entry)), kind_(kind), environment_(std::move(environment)) {}

ThemeTokens WidgetEntryView::theme() const {
    // A named appearance overrides the archive; only `app` leaves the switch and takes the
    // archive's theme, or qing when there is no archive.
    switch (entry_.appearance) {
    case WidgetAppearance::qing: return environment_.themeFiles.theme(QStringLiteral("qing"));
    case WidgetAppearance::paper: return environment_.themeFiles.theme(QStringLiteral("paper"));
    case WidgetAppearance::night: return environment_.themeFiles.theme(QStringLiteral("night"));
    case WidgetAppearance::app: break;
    }
    if (!entry_.archive) return environment_.themeFiles.theme(QStringLiteral("qing"));
    return environment_.scheme == kelvo::WidgetAppearance::dark ? entry_.archive->darkTheme : entry_.archive->lightTheme;
}

TimeZone WidgetEntryView::timeZone() const {
    return entry_.archive ? entry_.archive->timeZone(environment_.systemTimeZone) : environment_.systemTimeZone;
}

QColor WidgetEntryView::containerBackground() const {
    return WidgetColor::resolve(theme().background, WidgetColorRole::windowBackground, environment_.scheme);
}

WidgetCardView WidgetEntryView::card() const {
    return WidgetCardView(entry_.days, entry_.date, timeZone(), theme(), environment_.size, kind_, entry_.message,
                          environment_.preview, environment_.scheme);
}

std::string WidgetEntryView::widgetURL() const {
    std::optional<UUID> id;
    // Without rows, or for another kind of card, the id stays empty.
    if (kind_ == WidgetCardKind::day && !entry_.days.empty()) id = entry_.days.front().id;
    return WidgetDeepLink::url(id, environment_.preview);
}

void WidgetEntryView::paint(QPainter& painter, const QRectF& rect, qreal margin) const {
    painter.save();
    painter.fillRect(rect, containerBackground());
    WidgetCardPainter::paint(painter, card().body(inner(rect.size(), margin)), rect.topLeft() + QPointF(margin, margin));
    painter.restore();
}

std::string WidgetEntryView::urlAt(const QSizeF& size, const QPointF& point, qreal margin) const {
    const List list = card().body(inner(size, margin));
    // The list's coordinates start inside the margin: with a margin of 16, the point (20, 30) is
    // tested as (4, 14). The first link containing it wins.
    const QPointF local = point - QPointF(margin, margin);
    for (const List::Link& link : list.all<List::Link>()) {
        if (link.rect.contains(local)) return link.url.toStdString();
    }
    return widgetURL();
}

QString WidgetEntryView::accessibleText(const QSizeF& size, qreal margin) const {
    const List list = card().body(inner(size, margin));
    QStringList readings;
    std::size_t index = 0;
    readElements(list.items, index, readings, nullptr);
    return readings.join(QStringLiteral("，"));
}

}  // namespace kelvo::widgets
