#pragma once

#include <QWidget>

#include "Kelvo/Theme/Environment/ThemeColor.hpp"
#include "KelvoIconLibrary/TextStyle.hpp"

namespace kelvo {

// Text wrapped to the width it is given, `points` × the font scale, as tall as its lines.
class KParagraph : public QWidget {
    Q_OBJECT

public:
    KParagraph(const QString& text, qreal points, QFont::Weight weight, ThemeColorSlot color, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    TextStyle style() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    qreal points_;
    QFont::Weight weight_;
    ThemeColorSlot color_;
};

}  // namespace kelvo
