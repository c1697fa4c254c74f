#pragma once

#include <QWidget>

namespace kelvo {

// A panel's whole content: the drag strip above the overlay's content, on the theme's background,
// rounded 16 with a 1-point divider border.
class KPanelRoot : public QWidget {
    Q_OBJECT

public:
    explicit KPanelRoot(QWidget* content, QWidget* parent = nullptr);

    static constexpr int dragStripHeight = 22;

    QWidget* content() const { return content_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* content_;
    QWidget* border_;
};

}  // namespace kelvo
