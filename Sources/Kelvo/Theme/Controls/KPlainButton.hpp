#pragma once

#include <QAbstractButton>
#include <QPointer>

namespace kelvo {

// A button without a look of its own: its content (a widget, or what a subclass paints) is drawn at
// 0.8 while pressed, and its whole rectangle, transparent parts included, takes the click (only its
// rounded rectangle once a hit radius is set).
class KPlainButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit KPlainButton(QWidget* parent = nullptr);

    static constexpr qreal pressedOpacity = 0.8;

    // The widget drawn as the button's label; it fills the button and lets every click through to it.
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }
    // Clicks in the corners outside a rounded rectangle of this radius miss the button.
    void setHitCornerRadius(qreal radius) { hitCornerRadius_ = radius; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // What the press does to the drawing: 0.8 while down, else 1.
    virtual qreal contentOpacity() const;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    void applyContentOpacity();

    QPointer<QWidget> content_;
    qreal hitCornerRadius_ = 0;
};

}  // namespace kelvo
