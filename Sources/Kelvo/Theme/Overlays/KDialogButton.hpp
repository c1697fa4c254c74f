#pragma once

#include "Kelvo/Theme/Controls/KPlainButton.hpp"
#include "KelvoIconLibrary/TextStyle.hpp"

namespace kelvo {

// An alert's action: 13 points medium, padding 15 by 9, radius 10; textPrimary on backgroundSecondary,
// or the system red on red at 0.12 for a destructive one. A disabled one is not dimmed.
class KDialogButton : public KPlainButton {
    Q_OBJECT

public:
    enum class Role { normal, cancel, destructive };

    KDialogButton(const QString& title, Role role = Role::normal, QWidget* parent = nullptr);

    static constexpr qreal cornerRadius = 10;
    static constexpr qreal destructiveFillOpacity = 0.12;

    Role role() const { return role_; }
    // The button Return presses in its alert.
    bool isDefault() const { return default_; }
    void setDefault(bool isDefault) { default_ = isDefault; }

    TextStyle titleStyle() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    Role role_;
    bool default_ = false;
};

}  // namespace kelvo
