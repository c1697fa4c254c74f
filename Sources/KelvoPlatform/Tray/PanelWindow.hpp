#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QColor>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

namespace kelvo {

// The panel that opens from the tray item: a frameless popup that closes when the user clicks
// elsewhere, placed by the click inside the screen's available area, painted in the colour its
// content reports. It opens without animation.
class PanelWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int maximumPanelHeight = 500;
    // A click on the tray item while the panel is open first closes the popup (an outside click),
    // then arrives as an activation; one that soon after is that same click.
    static constexpr std::chrono::milliseconds activationGuard{300};

    using MonotonicClock = std::function<std::chrono::milliseconds()>;

    explicit PanelWindow(MonotonicClock clock = steadyClock(), QWidget* parent = nullptr);

    // Takes ownership of the content; a previous content is deleted.
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }

    QColor background() const { return background_; }
    void setBackground(const QColor& color);

    // Below the point when it fits, else above, kept inside `available`; without a point, at the top
    // right of it.
    static QRect placement(QSize size, std::optional<QPoint> at, const QRect& available);

    void showAt(std::optional<QPoint> at);
    // True while an activation is the echo of the outside click that just closed the panel.
    bool ignoresActivation() const;

    static MonotonicClock steadyClock();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    MonotonicClock clock_;
    QPointer<QWidget> content_;
    QColor background_;
    std::optional<std::chrono::milliseconds> closedByOutsideClick_;
};

}  // namespace kelvo
