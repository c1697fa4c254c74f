#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QColor>
#include <QImage>
#include <QSizeF>
#include <QString>

#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/Themes/ThemeTokens.hpp"
#include "KelvoCore/WidgetArchive/WidgetDay.hpp"
#include "KelvoIconLibrary/TextFitting.hpp"
#include "KelvoWidgetSupport/WidgetCard/WidgetCardDisplayList.hpp"
#include "KelvoWidgetSupport/WidgetCard/WidgetColor.hpp"

namespace kelvo {

enum class WidgetCardSize { small, medium, large };
enum class WidgetCardKind { day, agenda };

// The face of a desktop widget: one day's countdown (`day`) or a short list of coming days
// (`agenda`), in three sizes, or the empty and message states. A pure function of its values: it
// computes no countdowns and reads no settings; the host picks the theme and the appearance, draws
// the background and links the widget as a whole. Lay it out with `body`, draw the result with
// WidgetCardPainter.
class WidgetCardView {
public:
    // `appearance` picks the semantic colours that stand in for theme tokens without a colour.
    WidgetCardView(std::vector<WidgetDay> days, Date date, TimeZone timeZone, ThemeTokens theme, WidgetCardSize size,
                   WidgetCardKind kind, std::optional<std::string> message, bool preview,
                   WidgetAppearance appearance);

    // The card filling `size`, in logical pixels.
    WidgetCardDisplayList body(const QSizeF& size) const;

    // Above the countdown of a day that has passed, where a coming day reads "还有".
    static constexpr std::string_view pastLabel = "已经过去";

private:
    struct Palette {
        QColor primary;
        QColor secondary;
        QColor accent;
    };

    // The message, the empty state, the day or the agenda, whichever the values call for.
    WidgetCardDisplayList content(const QSizeF& size) const;
    // Each building block is laid out from its own top-left corner; its list's size is what it takes.
    WidgetCardDisplayList empty(const QString& text, const QSizeF& size) const;
    WidgetCardDisplayList single(const WidgetDay& day, const QSizeF& size) const;
    WidgetCardDisplayList singleMedium(const WidgetDay& day, const QSizeF& size) const;
    WidgetCardDisplayList agenda(const QSizeF& size) const;
    WidgetCardDisplayList agendaContent(qreal spacing, qreal width) const;
    WidgetCardDisplayList agendaHeader(qreal width) const;
    WidgetCardDisplayList agendaRow(const WidgetDay& day, qreal width) const;
    WidgetCardDisplayList brand() const;
    WidgetCardDisplayList singleTitle(const WidgetDay& day, qreal font, qreal width) const;
    WidgetCardDisplayList titleIcon(const WidgetDay& day, qreal height) const;
    WidgetCardDisplayList dateLabel(const WidgetDay& day, qreal font, qreal width) const;
    WidgetCardDisplayList metric(const WidgetDay& day, qreal side, qreal width) const;
    WidgetCardDisplayList ring(const WidgetDay& day, qreal side) const;
    WidgetCardDisplayList value(const CountdownResult& result, qreal font, qreal width,
                                std::optional<qreal> maximumHeight = std::nullopt) const;
    WidgetCardDisplayList icon(const WidgetDay& day, qreal size) const;
    QString monthDayLabel() const;

    // One fitted line as text items, its top-left corner at the origin.
    static WidgetCardDisplayList line(const FittedLine& fitted, const QColor& color);
    static WidgetCardDisplayList line(const FittedParagraph& fitted, const QColor& color);
    // A symbol beside text of `font` pixels.
    static WidgetCardDisplayList symbol(const char* name, qreal font, const QColor& color);
    // A progress bar: a faint track with the passed part over its leading end.
    static WidgetCardDisplayList bar(qreal progress, qreal width, qreal height, qreal trackOpacity,
                                     const QColor& color);

    // The day's custom icon, or a null image when it has none or its bytes are no image.
    static QImage decodedIcon(const WidgetDay& day);
    static qreal progressOf(const WidgetDay& day);
    static QString percentageText(const WidgetDay& day);
    static QString countdownLabel(const CountdownResult& result);

    std::vector<WidgetDay> days_;
    Date date_;
    TimeZone timeZone_;
    WidgetCardSize size_;
    WidgetCardKind kind_;
    std::optional<std::string> message_;
    bool preview_;
    Palette palette_;
};

}  // namespace kelvo
