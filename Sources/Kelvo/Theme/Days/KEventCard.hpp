#pragma once

#include <QWidget>

#include "Kelvo/Theme/Days/KIconTile.hpp"
#include "KelvoCore/Model/Event.hpp"

namespace kelvo {

class CountdownBadgeView;
class KText;

// The row a day is listed in: its icon tile, its name over its next date and repetition tag, and its
// countdown badge in a right-hand column. Regular (the list) or compact (the menu-bar panel). It
// reacts to nothing: its host makes it the content of a KPlainButton, which takes clicks anywhere.
class KEventCard : public QWidget {
    Q_OBJECT

public:
    struct Metrics {
        qreal tileSide;
        qreal namePoints;
        qreal countdownWidth;
        qreal verticalPadding;
        qreal horizontalPadding;
    };
    static constexpr Metrics regularMetrics{42, 14, 120, 14, 16};
    static constexpr Metrics compactMetrics{34, 13, 108, 10, 12};
    static constexpr qreal columnSpacing = 12;
    static constexpr qreal rowSpacing = 5;
    static constexpr qreal subtitleSpacing = 6;
    static constexpr qreal minimumGap = 12;

    KEventCard(const Event& event, Date now, bool compact, QWidget* parent = nullptr);

    // A new moment (the application clock's tick) or a changed day.
    void setDay(const Event& event, Date now);

    const Metrics& metrics() const { return compact_ ? compactMetrics : regularMetrics; }
    const KIconTile& tile() const { return tile_; }
    QRectF tileRect() const;
    KText* nameText() const { return name_; }
    KText* dateText() const { return date_; }
    // Hidden for a day that does not repeat.
    KText* tagText() const { return tag_; }
    CountdownBadgeView* badge() const { return badge_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Reads the day in the environment's zone.
    void refresh();
    void layoutParts();
    qreal contentHeight() const;

    bool compact_;
    Event event_;
    Date now_;
    KIconTile tile_;
    KText* name_;
    KText* date_;
    KText* tag_;
    CountdownBadgeView* badge_;
};

}  // namespace kelvo
