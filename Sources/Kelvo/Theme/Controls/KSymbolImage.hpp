#pragma once

#include <string>

#include <QWidget>

#include "Kelvo/Theme/Environment/ThemeColor.hpp"

namespace kelvo {

// A symbol as tall as a line of text of `points` (× the font scale when `scaled`), tinted by a role.
class KSymbolImage : public QWidget {
    Q_OBJECT

public:
    KSymbolImage(const std::string& symbol, qreal points, bool scaled, ThemeColorSlot color, QWidget* parent = nullptr);

    // The symbol's side under the current theme.
    qreal side() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbol_;
    qreal points_;
    bool scaled_;
    ThemeColorSlot color_;
};

}  // namespace kelvo
