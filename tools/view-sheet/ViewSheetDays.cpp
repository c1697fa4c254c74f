/*
 * Builds the fixed sample data for the view sheet: a moment, a time zone, a list of captioned
 * events and one icon image. Dates are given as Shanghai wall-clock values and turned into
 * instants by one helper, and a second helper fills in an event, which sheetDays() then adjusts
 * with further setters. The events are chosen relative to the moment of sheetNow(), so moving that
 * moment changes which of them count as future, today or past.
 */
#include "ViewSheetDays.hpp"

#include <QPainter>

#include "KelvoCore/Support/CivilDate.hpp"

namespace kelvo::viewsheet {
namespace {

// Shanghai is taken as a fixed eight hours ahead of UTC, so hour - 8 may be negative: midnight on
// 2 March becomes 16:00 UTC on 1 March, and noon becomes 04:00 UTC on the same day.
Date shanghai(int year, int month, int day, int hour = 0) {
    return Date::fromSecondsSince1970(static_cast<double>(daysFromCivil(year, month, day) * 86400 + (hour - 8) * 3600));
}

Event day(std::string name, Date target, DisplayStyle style, Recurrence recurrence = Recurrence::none) {
    // The event starts from a fixed date, not from the clock, so repeated runs work on the same
    // data.
    Event event(shanghai(2025, 1, 1));
    event.setName(std::move(name));
    event.setTargetDate(target);
    event.setRecurrence(recurrence);
    event.setDisplayStyle(style);
    return event;
}

}  // namespace

Date sheetNow() { return shanghai(2026, 3, 2, 12); }

const TimeZone& sheetZone() {
    // Looked up on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const TimeZone zone = *TimeZone::named("Asia/Shanghai");
    return zone;
}

std::vector<SheetDay> sheetDays() {
    std::vector<SheetDay> days;
    // 23 days after sheetNow().
    Event trip = day("毕业旅行", shanghai(2026, 3, 25), DisplayStyle::text);
    trip.setPresetIcon(EventIcon::travel);
    days.push_back({QStringLiteral("文字 · 未来"), trip});

    Event exam = day("期末考试", shanghai(2026, 3, 9), DisplayStyle::bar);
    // The bar needs a start as well as a target: at noon on 2 March, one and a half of the eight
    // days from 1 to 9 March have passed.
    exam.setStartDate(shanghai(2026, 3, 1));
    days.push_back({QStringLiteral("进度条"), exam});

    // The yearly repeat of 2 March falls on the very day of sheetNow(), which gives the "today"
    // case.
    Event birthday = day("妈妈生日", shanghai(1970, 3, 2), DisplayStyle::ring, Recurrence::yearly);
    birthday.setPresetIcon(EventIcon::birthday);
    days.push_back({QStringLiteral("圆环 · 今天"), birthday});

    Event move = day("搬家", shanghai(2026, 6, 7), DisplayStyle::ring);
    // From 2 March to 7 June is 3 months and 5 days, so a count in months leaves a remainder.
    move.setDisplayUnit(DisplayUnit::month);
    move.setStartDate(shanghai(2026, 1, 1));
    days.push_back({QStringLiteral("圆环 · 按月"), move});

    Event launch = day("产品发布", shanghai(2026, 2, 27), DisplayStyle::percent);
    days.push_back({QStringLiteral("百分比 · 过去"), launch});

    days.push_back({QStringLiteral("文字 · 过去"), day("第一次见面", shanghai(2025, 11, 20), DisplayStyle::text)});

    Event spring = day("春节", shanghai(2026, 2, 17), DisplayStyle::percent, Recurrence::lunarYearly);
    spring.setCalendarKind(CalendarKind::lunar);
    // The first day of the first lunar month fell on 17 February 2026, 13 days before sheetNow(),
    // so the next occurrence lies in the following lunar year.
    spring.setLunarMonth(1);
    spring.setLunarDay(1);
    days.push_back({QStringLiteral("农历每年"), spring});

    Event qingming = day("清明", shanghai(2026, 4, 5), DisplayStyle::text);
    qingming.setSolarTerm(SolarTerm::qingming);
    days.push_back({QStringLiteral("节气"), qingming});

    days.push_back({QStringLiteral("每周"),
                    day("周会", shanghai(2026, 3, 4), DisplayStyle::bar, Recurrence::weekly)});

    Event pet = day("小橘到家", shanghai(2024, 5, 1), DisplayStyle::text);
    // The file name must stay the one that customIcon() stands for. A preset icon is set on the
    // same event.
    pet.setIconFile("custom.png");
    pet.setPresetIcon(EventIcon::pet);
    days.push_back({QStringLiteral("自定义图标"), pet});

    // Past the supported years: no next date.
    days.push_back({QStringLiteral("无下一次"), day("下个世纪", shanghai(2101, 6, 1), DisplayStyle::percent)});

    days.push_back({QStringLiteral("长名称"), day("一个名字很长很长很长很长很长很长很长很长的纪念日", shanghai(2026, 5, 20),
                                                 DisplayStyle::text, Recurrence::yearly)});
    return days;
}

QImage customIcon() {
    QImage image(128, 128, QImage::Format_ARGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 128, 128);
    gradient.setColorAt(0, QColor(0xFF, 0xB3, 0x47));
    gradient.setColorAt(1, QColor(0xE8, 0x6A, 0x2C));
    // The fill covers the whole image with opaque colours, which matters because a new QImage
    // holds undefined pixels.
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(QColor(255, 255, 255, 200));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(64, 70), 30, 26);
    return image;
}

}  // namespace kelvo::viewsheet
