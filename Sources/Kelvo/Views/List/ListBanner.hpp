#pragma once

#include <string>

#include "Kelvo/Theme/Controls/KPlainButton.hpp"

namespace kelvo {

// A banner of the list page that leads to a repair: a symbol and a sentence on the soft accent, the
// action's word at the trailing edge.
class ListBanner : public KPlainButton {
    Q_OBJECT

public:
    ListBanner(std::string symbol, QString action, const QString& accessibleLabel, QWidget* parent = nullptr);

    static constexpr qreal points = 12;
    static constexpr qreal cornerRadius = 12;
    static constexpr qreal horizontalPadding = 16;
    static constexpr qreal verticalPadding = 12;
    static constexpr qreal spacing = 10;
    static constexpr int preferredWidth = 200;

    void setText(const QString& text);
    const QString& text() const { return text_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbol_;
    QString action_;
    QString text_;
};

}  // namespace kelvo
