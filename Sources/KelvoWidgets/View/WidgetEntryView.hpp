#pragma once

#include <string>

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/Themes/ThemeTokens.hpp"
#include "KelvoWidgetSupport/WidgetCard/WidgetCardView.hpp"
#include "KelvoWidgets/Timelines/DayEntry.hpp"
#include "KelvoWidgets/View/WidgetThemeFiles.hpp"

class QPainter;

namespace kelvo::widgets {

// One entry as a widget shows it: the card in its theme and zone, the container background, the
// widget's link and what an assistive technology reads.
class WidgetEntryView {
public:
    struct Environment {
        WidgetCardSize size;
        // Light or dark.
        kelvo::WidgetAppearance scheme;
        TimeZone systemTimeZone;
        bool preview;
        WidgetThemeFiles themeFiles;
    };

    WidgetEntryView(DayEntry entry, WidgetCardKind kind, Environment environment);

    ThemeTokens theme() const;
    TimeZone timeZone() const;
    QColor containerBackground() const;
    WidgetCardView card() const;
    // A day card's first row, else the main window.
    std::string widgetURL() const;

    // The background over `rect` and the card inside its margin.
    void paint(QPainter& painter, const QRectF& rect, qreal margin) const;
    // The link of a row under `point`, else the widget's.
    std::string urlAt(const QSizeF& size, const QPointF& point, qreal margin) const;
    // The card's elements, joined with "，".
    QString accessibleText(const QSizeF& size, qreal margin) const;

private:
    DayEntry entry_;
    WidgetCardKind kind_;
    Environment environment_;
};

}  // namespace kelvo::widgets
