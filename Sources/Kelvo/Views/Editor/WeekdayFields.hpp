#pragma once

#include <QWidget>

namespace kelvo {

class EditorModel;
class KMenuFieldBase;

// The yearly weekday rule of the draft: month and ordinal side by side, the weekday under them, and
// the note on years without a fifth such weekday.
class WeekdayFields : public QWidget {
    Q_OBJECT

public:
    explicit WeekdayFields(EditorModel* model, QWidget* parent = nullptr);

    KMenuFieldBase* monthMenu() const { return month_; }
    KMenuFieldBase* ordinalMenu() const { return ordinal_; }
    KMenuFieldBase* weekdayMenu() const { return weekday_; }

private:
    static constexpr int spacing = 10;
    static constexpr int menuSpacing = 8;
    static constexpr qreal notePoints = 11;

    KMenuFieldBase* month_;
    KMenuFieldBase* ordinal_;
    KMenuFieldBase* weekday_;
};

}  // namespace kelvo
