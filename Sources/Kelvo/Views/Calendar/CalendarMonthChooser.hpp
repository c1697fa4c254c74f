#pragma once

#include <QWidget>

#include "Kelvo/Theme/Environment/KBinding.hpp"
#include "Kelvo/Views/Calendar/MonthChooserModel.hpp"

namespace kelvo {

class KButton;
class KLineEdit;

// The month chooser's popover content: its own header, the year field with "年" and the month menu,
// then "取消" and "前往". It closes through its overlay's dismiss action.
class CalendarMonthChooser : public QWidget {
    Q_OBJECT

public:
    explicit CalendarMonthChooser(KBinding<CalendarMonth> month, QWidget* parent = nullptr);

    static constexpr int width = 300;
    static constexpr int padding = 20;
    static constexpr int spacing = 16;
    static constexpr int fieldSpacing = 10;
    static constexpr int fieldPadding = 12;
    static constexpr qreal fieldRadius = 10;
    static constexpr qreal titlePoints = 17;
    static constexpr qreal fieldPoints = 13;

    MonthChooserModel& model() { return model_; }
    KLineEdit* yearField() const { return year_; }
    QWidget* monthField() const { return monthField_; }
    KButton* cancelButton() const { return cancel_; }
    KButton* jumpButton() const { return jump_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MonthChooserModel model_;
    KLineEdit* year_;
    QWidget* monthField_;
    KButton* cancel_;
    KButton* jump_;
};

}  // namespace kelvo
