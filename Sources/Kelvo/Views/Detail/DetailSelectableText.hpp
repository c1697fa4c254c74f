#pragma once

#include <QLabel>

#include "Kelvo/Theme/Environment/ThemeColor.hpp"
#include "KelvoIconLibrary/TextStyle.hpp"

namespace kelvo {

// A text of the page the user can select and copy: plain text, wrapped, `points` × the font scale
// in a theme colour, following the window's theme.
class DetailSelectableText : public QLabel {
    Q_OBJECT

public:
    DetailSelectableText(const QString& text, qreal points, QFont::Weight weight, ThemeColorSlot color,
                         QWidget* parent = nullptr);

    void setPlainText(const QString& text);
    // The look under the current theme, fractions of a point kept.
    TextStyle style() const;
    // Where the first line's baseline sits below the top.
    qreal firstBaseline() const;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyLook();

    qreal points_;
    QFont::Weight weight_;
    ThemeColorSlot color_;
};

}  // namespace kelvo
