/*
 * Shows a bound date as a button face and opens a calendar popover to change it. The face text and
 * accessible description are rebuilt from the binding whenever it changes and again on show. A
 * boolean binding carries the popover's state: a click toggles it, and a pick in the calendar sets
 * it to false.
 */
#include "Kelvo/Theme/Days/KDateField.hpp"

#include <QHBoxLayout>
#include <QPointer>

#include "Kelvo/Theme/Controls/KFieldFace.hpp"
#include "Kelvo/Theme/Controls/KSymbolImage.hpp"
#include "Kelvo/Theme/Days/CalendarPickerView.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Overlays/KOverlayModifiers.hpp"
#include "Kelvo/Theme/Text/KText.hpp"
#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Support/DateFormatStyle.hpp"

namespace kelvo {
namespace {

// Shared by the visible text and the accessible one, which differ just in style. The date is cut
// to a day in the given zone, so the caller's zone decides which day appears.
QString formatted(Date date, DateFormatStyle::DateStyle style, const TimeZone& zone) {
    const DateFormatStyle format(style, DateFormatStyle::TimeStyle::omitted, "zh_CN",
                                 DateEngine::gregorianCalendar(zone), zone);
    return QString::fromStdString(format.format(date));
}

}  // namespace

KDateField::KDateField(KBinding<Date> date, const QString& label, QWidget* parent)
    : KPlainButton(parent), date_(std::move(date)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(label);
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addWidget(new KSymbolImage("calendar", 13, true, ThemeColorSlot::accent));
    text_ = new KText(QString(), 13, QFont::Normal, ThemeColorSlot::textPrimary);
    text_->setObjectName(QStringLiteral("dateText"));
    layout->addWidget(text_, 1);
    auto* chevron = new KSymbolImage("chevron.down", chevronPoints, false, ThemeColorSlot::textSecondary);
    chevron->setObjectName(QStringLiteral("chevron"));
    layout->addWidget(chevron);
    setContent(row);
    refresh();
    date_.onChange(this, [this] { refresh(); });

    // The lambdas below copy this binding, so the click handler, the popover and the picker's
    // callback act on the same state.
    KBinding<bool> open = open_.binding();
    connect(this, &QAbstractButton::clicked, this, [open] { open.set(!open.get()); });
    KBinding<Date> bound = date_;
    // Each call of this builder makes a new picker, which therefore opens on the month of the date
    // bound at that time.
    kPopover(this, open, QStringLiteral("选择日期"), true, 14, [this, bound, open] {
        // The picker asks for the zone at every use and might do so after the field is gone. The
        // guarded pointer then reads null, and the zone comes from KEnv::outside().
        QPointer<KDateField> field = this;
        // The picker writes the date before it calls this, so the field already holds the new day
        // when the popover is told to close.
        return new CalendarPickerView(bound, [open] { open.set(false); }, [field] {
            return (field ? KEnv::of(field) : KEnv::outside()).timeZone();
        });
    });
}

QString KDateField::faceText() const {
    return formatted(date_.get(), DateFormatStyle::DateStyle::abbreviated, KEnv::of(this).timeZone());
}

QString KDateField::accessibleValue() const {
    return formatted(date_.get(), DateFormatStyle::DateStyle::complete, KEnv::of(this).timeZone());
}

void KDateField::refresh() {
    text_->setText(faceText());
    // The name set in the constructor stays the field's label; the changing date goes into the
    // description, written out in full.
    setAccessibleDescription(accessibleValue());
}

void KDateField::showEvent(QShowEvent* event) {
    // The application zone reaches the field through its window, known only once it is shown.
    refresh();
    KPlainButton::showEvent(event);
}

void KDateField::paintEvent(QPaintEvent*) { paintFieldFace(*this, cornerRadius); }

}  // namespace kelvo
