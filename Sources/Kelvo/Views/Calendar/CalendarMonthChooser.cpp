/*
 * Builds the popover for jumping to a month and wires its controls to model_, which holds the year
 * text and the month number being edited. Edits reach the model as they are made, and the buttons
 * and the Return key call its jump or cancel. The month binding and the dismiss action are handed
 * to the model, so the widget itself writes no month. In return the model's changed signal updates
 * the jump button.
 */
#include "Kelvo/Views/Calendar/CalendarMonthChooser.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "Kelvo/Theme/Controls/KButton.hpp"
#include "Kelvo/Theme/Controls/KMenuField.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/KRoundedFill.hpp"
#include "Kelvo/Theme/Overlays/KDialogHeader.hpp"
#include "Kelvo/Theme/Text/KEntryLook.hpp"
#include "Kelvo/Theme/Text/KLineEdit.hpp"
#include "Kelvo/Theme/Text/KText.hpp"
#include "Kelvo/Views/Calendar/CalendarTexts.hpp"

namespace kelvo {
namespace {

// The year text on its rounded card.
class YearField : public KLineEdit {
public:
    YearField() {
        setFrame(false);
        const int margin = CalendarMonthChooser::fieldPadding;
        setTextMargins(margin, margin, margin, margin);
        setPlaceholderText(QString::fromUtf8(CalendarTexts::yearPlaceholder));
        setAccessibleName(QString::fromUtf8(CalendarTexts::yearFieldLabel));
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        const KEnv& env = KEnv::of(this);
        {
            // This painter must be gone before the base class paints, since a widget takes one
            // active painter at a time; the inner braces end it right after the card is filled.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            fillRoundedRect(painter, QRectF(rect()), CalendarMonthChooser::fieldRadius,
                            themeColor(env.theme, ThemeColorSlot::cardBackground, env.dark));
        }
        applyEntryLook(*this, CalendarMonthChooser::fieldPoints);
        KLineEdit::paintEvent(event);
    }
};

}  // namespace

// The environment is looked up when the model calls the dismiss action, not during construction,
// so it is the one that applies to the widget at that moment.
CalendarMonthChooser::CalendarMonthChooser(KBinding<CalendarMonth> month, QWidget* parent)
    : QWidget(parent), model_(std::move(month), [this] { KEnv::of(this).dismiss(); }) {
    setObjectName(QStringLiteral("monthChooser"));
    setFixedWidth(width);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(spacing);

    auto* title = new KText(QString::fromUtf8(CalendarTexts::chooserTitle), titlePoints, QFont::Medium,
                            ThemeColorSlot::textPrimary);
    layout->addWidget(new KDialogHeader(QString::fromUtf8(CalendarTexts::chooserCloseLabel), title));

    auto* fields = new QHBoxLayout;
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(fieldSpacing);
    year_ = new YearField;
    year_->setObjectName(QStringLiteral("yearField"));
    // Filled in before textChanged is connected below, so the starting text is not written back to
    // the model.
    year_->setText(model_.jumpYear());
    fields->addWidget(year_, 1);
    fields->addWidget(new KText(QString::fromUtf8(CalendarTexts::yearUnit), fieldPoints, QFont::Normal,
                                ThemeColorSlot::textPrimary));
    std::vector<int> months;
    for (int number = 1; number <= 12; ++number) months.push_back(number);
    // The menu reads and writes the month through this binding, which is why it has no connection
    // below as the year field does.
    monthField_ = new KMenuField<int>(months, [](const int& number) { return CalendarTexts::monthOption(number); },
                                      model_.jumpMonthBinding());
    monthField_->setObjectName(QStringLiteral("monthField"));
    monthField_->setAccessibleName(QString::fromUtf8(CalendarTexts::monthFieldLabel));
    fields->addWidget(monthField_);
    layout->addLayout(fields);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    cancel_ = new KGhostButton(QString::fromUtf8(CalendarTexts::cancelButton));
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    jump_ = new KPrimaryButton(QString::fromUtf8(CalendarTexts::jumpButton));
    jump_->setObjectName(QStringLiteral("jumpButton"));
    buttons->addWidget(cancel_);
    buttons->addStretch(1);
    buttons->addWidget(jump_);
    layout->addLayout(buttons);

    connect(year_, &QLineEdit::textChanged, this, [this](const QString& text) { model_.setJumpYear(text); });
    // Return goes straight to the model and is not held back by a disabled jump button, so the
    // model cannot rely on the button's state.
    connect(year_, &QLineEdit::returnPressed, this, [this] { model_.jump(); });
    connect(cancel_, &QAbstractButton::clicked, this, [this] { model_.cancel(); });
    connect(jump_, &QAbstractButton::clicked, this, [this] { model_.jump(); });
    connect(&model_, &MonthChooserModel::changed, this, [this] { jump_->setEnabled(model_.canJump()); });
    // The connection above reacts to later changes only; the starting state has to be set once by
    // hand.
    jump_->setEnabled(model_.canJump());
}

void CalendarMonthChooser::paintEvent(QPaintEvent*) {
    const KEnv& env = KEnv::of(this);
    QPainter(this).fillRect(rect(), themeColor(env.theme, ThemeColorSlot::background, env.dark));
}

}  // namespace kelvo
