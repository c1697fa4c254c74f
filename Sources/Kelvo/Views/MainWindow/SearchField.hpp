#pragma once

#include <QColor>
#include <QWidget>

namespace kelvo {

class KLineEdit;

// The top bar's search box: a magnifier that assistive technology does not meet, then a frameless
// field ("搜索日子") on a rounded secondary background, 170 wide.
class SearchField : public QWidget {
    Q_OBJECT

public:
    explicit SearchField(QWidget* parent = nullptr);

    static constexpr int fixedWidth = 170;
    static constexpr qreal cornerRadius = 9;
    static constexpr int horizontalPadding = 10;
    static constexpr int verticalPadding = 7;
    static constexpr int spacing = 7;
    static constexpr qreal points = 12;

    KLineEdit* field() const { return field_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal symbolSide() const;
    void applyTheme();

    KLineEdit* field_;
};

}  // namespace kelvo
