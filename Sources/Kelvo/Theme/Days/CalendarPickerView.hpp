#pragma once

#include <functional>
#include <vector>

#include <QWidget>

#include "Kelvo/Theme/Days/DatePickerModel.hpp"
#include "Kelvo/Theme/Environment/KBinding.hpp"

class QGridLayout;
class QVBoxLayout;

namespace kelvo {

class KIconButton;
class KLineEdit;
class KPlainButton;
class KText;

// The date field's popover: a Monday-first month grid, the month's navigation, a yyyy-MM-dd text
// box and "回到今天". Every accepted pick writes the binding, then calls `onSelect`.
class CalendarPickerView : public QWidget {
    Q_OBJECT

public:
    // `timeZone`: the application zone, read at every use (the field hands its window's); `now`:
    // the clock "回到今天" reads.
    CalendarPickerView(KBinding<Date> date, std::function<void()> onSelect, std::function<TimeZone()> timeZone,
                       std::function<Date()> now = {}, QWidget* parent = nullptr);

    const DatePickerModel& model() const { return model_; }
    // The metrics in use, from the room of the overlay the picker is in.
    DatePickerModel::Metrics metrics() const { return metrics_; }

    KText* titleText() const { return title_; }
    KIconButton* previousButton() const { return previous_; }
    KIconButton* nextButton() const { return next_; }
    KLineEdit* input() const { return input_; }
    KPlainButton* confirmButton() const { return confirm_; }
    KText* invalidLine() const { return invalidLine_; }
    KPlainButton* todayButton() const { return today_; }
    // The day buttons of the shown month, day 1 first.
    const std::vector<KPlainButton*>& dayButtons() const { return days_; }
    int blankCount() const { return blanks_; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildGrid();
    void applyMetrics();
    void pick(Date date);
    void commitInput();

    KBinding<Date> date_;
    std::function<void()> onSelect_;
    std::function<Date()> now_;
    DatePickerModel model_;
    DatePickerModel::Metrics metrics_;
    QVBoxLayout* layout_;
    QGridLayout* grid_;
    QWidget* gridHost_;
    KText* title_;
    KIconButton* previous_;
    KIconButton* next_;
    KLineEdit* input_;
    KPlainButton* confirm_;
    KText* invalidLine_;
    KPlainButton* today_;
    std::vector<QWidget*> weekdayLabels_;
    std::vector<QWidget*> blankCells_;
    std::vector<KPlainButton*> days_;
    int blanks_ = 0;
};

}  // namespace kelvo
