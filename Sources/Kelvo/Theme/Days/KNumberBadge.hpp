#pragma once

#include <optional>

#include <QWidget>

#include "Kelvo/Theme/Days/BadgeModel.hpp"
#include "Kelvo/Theme/Environment/KAccessible.hpp"
#include "KelvoCore/Themes/ThemeTokens.hpp"
#include "KelvoIconLibrary/TextFitting.hpp"

namespace kelvo {

struct KEnv;

// A number badge laid out in a width: the number (`numberSize` × font scale, medium, in accent)
// shrinks down to a quarter before it is cut; the unit (12 × font scale, secondary) keeps its width;
// both sit on one baseline, 6 apart.
struct NumberBadgeLayout {
    static constexpr qreal spacing = 6;
    static constexpr qreal unitPoints = 12;
    static constexpr qreal numberMinimumScale = 0.25;

    FittedLine number;
    std::optional<FittedLine> unit;
    qreal baseline = 0;
    qreal height = 0;

    qreal width() const;
    static TextStyle numberStyle(const ThemeTokens& theme, qreal numberSize);
    static TextStyle unitStyle(const ThemeTokens& theme);
    static NumberBadgeLayout make(const NumberBadgeModel& model, const ThemeTokens& theme, qreal numberSize,
                                  qreal maximumWidth);
    // Right-aligned in `frame` when `trailing`, else left-aligned; top at the frame's top.
    void draw(QPainter& painter, const QRectF& frame, bool trailing, const KEnv& env) const;
};

// A day's countdown as a number with its unit, computed in the environment's zone; one element for
// assistive technology, read as the sentence (or "日期无效").
class KNumberBadge : public QWidget, public KAccessibleElement {
    Q_OBJECT

public:
    KNumberBadge(const Event& event, Date now, qreal numberSize, std::optional<Date> targetDate = std::nullopt,
                 QWidget* parent = nullptr);

    const NumberBadgeModel& model() const { return model_; }
    NumberBadgeLayout layout() const;

    QSize sizeHint() const override;
    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Computes the count in the environment's zone.
    void refresh();

    Event event_;
    Date now_;
    std::optional<Date> targetDate_;
    NumberBadgeModel model_;
    qreal numberSize_;
};

}  // namespace kelvo
