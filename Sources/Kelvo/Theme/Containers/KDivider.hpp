#pragma once

#include <QWidget>

namespace kelvo {

// A line 1 high in the theme's divider colour, across the width less `inset` on each side.
class KDivider : public QWidget {
    Q_OBJECT

public:
    explicit KDivider(int inset = 0, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int inset_;
};

}  // namespace kelvo
