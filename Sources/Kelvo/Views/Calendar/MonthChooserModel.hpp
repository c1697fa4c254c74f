#pragma once

#include <optional>

#include <QObject>
#include <QString>

#include "Kelvo/Theme/Environment/KBinding.hpp"
#include "KelvoCore/Dates/CalendarMonth.hpp"

namespace kelvo {

// The month chooser's typed year and chosen month, started from the calendar's month, and the jump
// that writes the month back and closes the chooser.
class MonthChooserModel : public QObject {
    Q_OBJECT

public:
    MonthChooserModel(KBinding<CalendarMonth> month, std::function<void()> dismiss, QObject* parent = nullptr);

    const QString& jumpYear() const { return jumpYear_; }
    void setJumpYear(const QString& text);
    int jumpMonth() const { return jumpMonth_.get(); }
    KBinding<int> jumpMonthBinding() const { return jumpMonth_.binding(); }

    // The month to jump to; none while the year is not a whole decimal number in 1...2100.
    std::optional<CalendarMonth> jumpTarget() const { return target(jumpYear_, jumpMonth_.get()); }
    bool canJump() const { return jumpTarget().has_value(); }
    // Sets the month and closes the chooser; does nothing without a target.
    void jump();
    void cancel() { dismiss_(); }

    // An optional sign and ASCII digits only, read into 64 bits.
    static std::optional<CalendarMonth> target(const QString& year, int month);

signals:
    void changed();

private:
    KBinding<CalendarMonth> month_;
    std::function<void()> dismiss_;
    QString jumpYear_;
    KState<int> jumpMonth_;
};

}  // namespace kelvo
