/*
 * Turns the stored timeZoneIdentifier into a zone and derives the labels and date styles shown for
 * it. Both current overloads end in resolve, which falls back step by step, so an absent or
 * unknown setting gives the system's zone and no error. The zone then feeds the label methods,
 * which read no settings themselves.
 */
#include "Kelvo/Services/Shell/AppTimeZone.hpp"

#include <cstdio>
#include <map>

#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "KelvoCore/Dates/DateEngine.hpp"

namespace kelvo {
namespace {

const std::map<std::string, std::string, std::less<>>& cities() {
    static const std::map<std::string, std::string, std::less<>> table{
        {"Asia/Shanghai", "上海 / 北京"},
        {"Asia/Hong_Kong", "香港"},
        {"Asia/Taipei", "台北"},
        {"Asia/Tokyo", "东京"},
        {"Asia/Seoul", "首尔"},
        {"Asia/Singapore", "新加坡"},
        {"Asia/Kolkata", "加尔各答 / 新德里"},
        {"Asia/Dubai", "迪拜"},
        {"Asia/Bangkok", "曼谷"},
        {"Europe/London", "伦敦"},
        {"Europe/Paris", "巴黎"},
        {"Europe/Berlin", "柏林"},
        {"America/New_York", "纽约"},
        {"America/Los_Angeles", "洛杉矶"},
        {"America/Chicago", "芝加哥"},
        {"America/Toronto", "多伦多"},
        {"America/Vancouver", "温哥华"},
        {"Pacific/Honolulu", "檀香山"},
        {"Australia/Sydney", "悉尼"},
        {"Australia/Perth", "珀斯"},
        {"Pacific/Auckland", "奥克兰"},
        {"UTC", "协调世界时"},
    };
    return table;
}

}  // namespace

TimeZone AppTimeZone::current(const UserDefaults& defaults) { return current(defaults, TimeZone::system()); }

TimeZone AppTimeZone::current(const UserDefaults& defaults, const TimeZone& system) {
    return resolve(defaults.string("timeZoneIdentifier").value_or(""), system);
}

// The order matters: the setting wins, then the system zone looked up again by its identifier,
// which yields a fixed zone. The zone passed in is returned itself only when its identifier cannot
// be looked up.
TimeZone AppTimeZone::resolve(std::string_view identifier, const TimeZone& system) {
    if (auto named = TimeZone::named(identifier)) return *named;
    if (auto fixed = TimeZone::named(system.identifier())) return *fixed;
    return system;
}

bool AppTimeZone::isValid(std::string_view identifier) {
    return identifier.empty() || TimeZone::named(identifier).has_value();
}

// The sign is taken off before the division, because / and % keep it in C++ and would put a minus
// into both fields. For -12600 seconds, offset becomes 12600, 12600 / 3600 gives 3 and 12600 %
// 3600 / 60 gives 30, so the text is "UTC−03:30".
std::string AppTimeZone::offsetLabel(const TimeZone& zone, Date at) {
    int offset = zone.secondsFromGMT(at);
    const char* sign = "+";
    if (offset < 0) {
        sign = "\u2212";
        offset = -offset;
    }
    char text[32];
    std::snprintf(text, sizeof text, "UTC%s%02d:%02d", sign, offset / 3600, offset % 3600 / 60);
    return text;
}

std::string AppTimeZone::name(const TimeZone& zone) {
    if (const auto city = cities().find(zone.identifier()); city != cities().end()) return city->second;
    icu::UnicodeString generic;
    zone.icuZone().getDisplayName(false, icu::TimeZone::LONG_GENERIC, icu::Locale("zh_CN"), generic);
    // ICU reports no error here, so an unusable name shows only as a bogus or empty string.
    if (generic.isBogus() || generic.isEmpty()) return zone.identifier();
    std::string result;
    generic.toUTF8String(result);
    return result;
}

DateFormatStyle AppTimeZone::dateStyle(DateFormatStyle::DateStyle date, DateFormatStyle::TimeStyle time,
                                       const UserDefaults& defaults) {
    return DateFormatStyle(date, time, "zh_CN", DateEngine::gregorianCalendar(current(defaults)), current(defaults));
}

}  // namespace kelvo
