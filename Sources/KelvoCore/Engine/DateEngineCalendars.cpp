#include <map>
#include <string>

#include "KelvoCore/Engine/DateEngine.hpp"

namespace kelvo {
namespace {

// One calendar per identifier, zone and thread: an ICU calendar may not be used by two threads at
// once, and making or copying one costs more than most of the arithmetic done with it.
const Calendar& cachedCalendar(CalendarIdentifier identifier, const TimeZone& timeZone) {
    thread_local std::map<std::string, Calendar, std::less<>> calendars;
    std::string key(calendarIdentifierName(identifier));
    key += '|';
    key += timeZone.identifier();
    auto found = calendars.find(key);
    if (found == calendars.end()) found = calendars.emplace(std::move(key), Calendar(identifier, timeZone)).first;
    return found->second;
}

}  // namespace

const Calendar& DateEngine::gregorianCalendar(const TimeZone& timeZone) {
    return cachedCalendar(CalendarIdentifier::gregorian, timeZone);
}

const Calendar& DateEngine::chineseCalendar(const TimeZone& timeZone) {
    return cachedCalendar(CalendarIdentifier::chinese, timeZone);
}

}  // namespace kelvo
