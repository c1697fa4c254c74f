#include <map>
#include <mutex>
#include <string>

#include "KelvoCore/Engine/DateEngine.hpp"

namespace kelvo {
namespace {

Calendar cachedCalendar(CalendarIdentifier identifier, const TimeZone& timeZone) {
    static std::mutex mutex;
    static std::map<std::string, Calendar, std::less<>> calendars;
    std::string key(calendarIdentifierName(identifier));
    key += '|';
    key += timeZone.identifier();
    std::lock_guard lock(mutex);
    auto found = calendars.find(key);
    if (found == calendars.end()) found = calendars.emplace(std::move(key), Calendar(identifier, timeZone)).first;
    return found->second;
}

}  // namespace

Calendar DateEngine::gregorianCalendar(const TimeZone& timeZone) {
    return cachedCalendar(CalendarIdentifier::gregorian, timeZone);
}

Calendar DateEngine::chineseCalendar(const TimeZone& timeZone) {
    return cachedCalendar(CalendarIdentifier::chinese, timeZone);
}

}  // namespace kelvo
