#pragma once

#include <QWidget>

namespace kelvo {

// The card container of the settings and detail pages: its content inset 20 on every side, full
// width with the content on the leading edge, on the card background with the theme's large radius.
class KSurface : public QWidget {
    Q_OBJECT

public:
    explicit KSurface(QWidget* content, QWidget* parent = nullptr);

    static constexpr int padding = 20;

    qreal cornerRadius() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace kelvo
