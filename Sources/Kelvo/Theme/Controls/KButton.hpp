#pragma once

#include <string>

#include "Kelvo/Theme/Controls/KPlainButton.hpp"
#include "KelvoIconLibrary/TextStyle.hpp"

namespace kelvo {

// The kit's filled text button: primary (accent behind onAccent) or ghost (backgroundSecondary behind
// textPrimary), 13 points medium, padding 15 by 9, corner radius 10; 0.45 while disabled.
class KButton : public KPlainButton {
    Q_OBJECT

public:
    KButton(const QString& title, bool primary, QWidget* parent = nullptr);

    static constexpr qreal disabledOpacity = 0.45;
    static constexpr qreal cornerRadius = 10;
    static constexpr qreal fontPoints = 13;
    static constexpr qreal horizontalPadding = 15;
    static constexpr qreal verticalPadding = 9;

    bool isPrimary() const { return primary_; }
    // A symbol shown before the title; empty for the title alone.
    void setSystemImage(const std::string& symbol);

    // The title's look under the current theme.
    TextStyle titleStyle() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    qreal contentOpacity() const override;
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;
    void changeEvent(QEvent* event) override;

private:
    bool primary_;
    std::string systemImage_;
};

class KPrimaryButton : public KButton {
    Q_OBJECT

public:
    explicit KPrimaryButton(const QString& title, QWidget* parent = nullptr) : KButton(title, true, parent) {}
};

class KGhostButton : public KButton {
    Q_OBJECT

public:
    explicit KGhostButton(const QString& title, QWidget* parent = nullptr) : KButton(title, false, parent) {}
};

}  // namespace kelvo
