#pragma once

#include <optional>

#include <QWidget>

#include "Kelvo/Theme/Days/BadgeModel.hpp"
#include "Kelvo/Theme/Environment/KAccessible.hpp"
#include "KelvoCore/Themes/ThemeTokens.hpp"
#include "KelvoIconLibrary/TextStyle.hpp"

namespace kelvo {

// One day's countdown in its display style (text, bar, ring or percent), right-aligned in its frame.
// One element for assistive technology, labelled by its model; the model's sentence is the tooltip.
// Only the fonts follow the theme's scale; the bar, ring and strokes keep their points.
class CountdownBadgeView : public QWidget, public KAccessibleElement {
    Q_OBJECT

public:
    explicit CountdownBadgeView(QWidget* parent = nullptr);

    static constexpr qreal barHeight = 4;
    static constexpr qreal ringSide = 46;
    static constexpr qreal ringLineWidth = 4;
    static constexpr qreal ringSpacing = 7;
    static constexpr qreal ringNumberInset = 5;

    // Computed in the environment's zone, again when the badge moves to another window; the caller
    // sets it again for a new moment.
    void setDay(const Event& event, Date now);
    const BadgeModel& model() const { return model_; }

    static TextStyle pastLabelStyle(const ThemeTokens& theme);
    static TextStyle ringNumberStyle(const ThemeTokens& theme);
    static TextStyle ringUnitStyle(const ThemeTokens& theme);
    static TextStyle percentageStyle(const ThemeTokens& theme);
    static TextStyle captionStyle(const ThemeTokens& theme);

    QSize sizeHint() const override;
    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    // Draws into `painter` when given; returns the natural size for `width`.
    QSizeF render(QPainter* painter, qreal width) const;

    std::optional<Event> event_;
    Date now_;
    BadgeModel model_;
};

}  // namespace kelvo
