#pragma once

#include <QWidget>

namespace kelvo {

// A full-width line 1 high in the theme's divider colour.
class EditorDivider : public QWidget {
    Q_OBJECT

public:
    explicit EditorDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace kelvo
