#pragma once

#include <QString>

#include "Kelvo/Theme/Controls/KPlainButton.hpp"
#include "Kelvo/Theme/Environment/KBinding.hpp"
#include "KelvoCore/Support/Date.hpp"

namespace kelvo {

class KText;

// The labelled Gregorian date field: the date with a calendar symbol and a chevron on the card
// background; a click opens the calendar picker in the popover "选择日期". The label is what
// assistive technology reads; it is not drawn.
class KDateField : public KPlainButton {
    Q_OBJECT

public:
    KDateField(KBinding<Date> date, const QString& label, QWidget* parent = nullptr);

    static constexpr qreal cornerRadius = 10;
    static constexpr qreal chevronPoints = 10;

    bool isOpen() const { return open_.get(); }
    KBinding<bool> openBinding() const { return open_.binding(); }
    // The abbreviated date, as drawn.
    QString faceText() const;
    // The complete date, as assistive technology reads the value.
    QString accessibleValue() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    KBinding<Date> date_;
    KState<bool> open_{false};
    KText* text_;
};

}  // namespace kelvo
