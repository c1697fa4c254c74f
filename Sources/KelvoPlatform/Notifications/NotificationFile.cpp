/*
 * Stores the notification state as one JSON document that is read whole and written whole. Reading
 * and updating take the same lock file, and an update holds it from its read to its write, so that
 * a change made by another process in between is not lost. The encoding and decoding functions
 * mirror each other and must change together, or files already on disk stop reading back. Content
 * that does not decode counts as an empty state.
 */
#include "KelvoPlatform/Notifications/NotificationFile.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "KelvoFiles/AtomicFile.hpp"
#include "KelvoFiles/PrivateFolders.hpp"
#include "KelvoFiles/RegularFile.hpp"
#include "KelvoPlatform/Notifications/NotificationCenter.hpp"

namespace kelvo {
namespace {

constexpr std::size_t fileLimit = 4 * 1024 * 1024;
// Enough to tell a timer's late delivery from a new one; older entries say nothing more.
constexpr std::size_t deliveredKept = 256;
const std::string writeFailure = "提醒未能保存。";

// These names are the stored form: after a rename, a status saved under the old name reads back as
// notDetermined.
const char* statusName(NotificationAuthorizationStatus status) {
    switch (status) {
        case NotificationAuthorizationStatus::denied: return "denied";
        case NotificationAuthorizationStatus::authorized: return "authorized";
        case NotificationAuthorizationStatus::provisional: return "provisional";
        case NotificationAuthorizationStatus::ephemeral: return "ephemeral";
        case NotificationAuthorizationStatus::notDetermined: break;
    }
    return "notDetermined";
}

// Compares against statusName so that both directions share one spelling. A new status must also
// join this list, or it is saved but reads back as notDetermined.
NotificationAuthorizationStatus statusNamed(const std::string& name) {
    for (const auto status : {NotificationAuthorizationStatus::denied, NotificationAuthorizationStatus::authorized,
                              NotificationAuthorizationStatus::provisional, NotificationAuthorizationStatus::ephemeral}) {
        if (name == statusName(status)) return status;
    }
    return NotificationAuthorizationStatus::notDetermined;
}

// This table, componentNames and the fields in component go by one index, 3 being the hour in
// each, so they must keep the same order and length.
const CalendarUnit componentUnits[] = {CalendarUnit::year, CalendarUnit::month,  CalendarUnit::day,
                                       CalendarUnit::hour, CalendarUnit::minute, CalendarUnit::second};
const char* const componentNames[] = {"year", "month", "day", "hour", "minute", "second"};

std::optional<int>& component(DateComponents& components, std::size_t index) {
    std::optional<int>* fields[] = {&components.year, &components.month, &components.day,
                                    &components.hour, &components.minute, &components.second};
    return *fields[index];
}

json::Value encodeTrigger(const NotificationTrigger& trigger) {
    if (const auto* interval = std::get_if<TimeIntervalNotificationTrigger>(&trigger)) {
        return {{"kind", "interval"}, {"interval", interval->interval}, {"repeats", interval->repeats}};
    }
    const auto& calendar = std::get<CalendarNotificationTrigger>(trigger);
    json::Value components = json::Value::object();
    for (std::size_t index = 0; index < std::size(componentUnits); ++index) {
        // Unset components are left out, not written as zero: a trigger with only hour and minute
        // stores two keys, and the other four read back as unset.
        if (const auto value = calendar.components.value(componentUnits[index])) components[componentNames[index]] = *value;
    }
    return {{"kind", "calendar"},
            {"calendar", std::string(calendarIdentifierName(calendar.calendar))},
            {"timeZone", calendar.timeZoneIdentifier},
            {"components", components},
            {"repeats", calendar.repeats}};
}

NotificationTrigger decodeTrigger(const json::Value& value) {
    if (value.at("kind").get<std::string>() == "interval") {
        return TimeIntervalNotificationTrigger{value.at("interval").get<double>(), value.at("repeats").get<bool>()};
    }
    CalendarNotificationTrigger trigger;
    trigger.calendar = value.at("calendar").get<std::string>() == "chinese" ? CalendarIdentifier::chinese
                                                                           : CalendarIdentifier::gregorian;
    trigger.timeZoneIdentifier = value.at("timeZone").get<std::string>();
    // Any other party may have written the file: a component must be a whole number an int holds.
    const json::ObjectReader components(value.at("components"));
    for (std::size_t index = 0; index < std::size(componentNames); ++index) {
        component(trigger.components, index) = components.optionalInteger<int>(componentNames[index]);
    }
    trigger.repeats = value.at("repeats").get<bool>();
    return trigger;
}

json::Value encode(const NotificationFile::State& state) {
    json::Value pending = json::Value::array();
    for (const auto& entry : state.pending) {
        const NotificationRequest& request = entry.request;
        // The fire date is stored beside the trigger because an interval does not say when it
        // began: 600 seconds added at 1000 fires at 1600, and only the 1600 is kept.
        pending.push_back({{"identifier", request.identifier},
                           {"title", request.title},
                           {"body", request.body},
                           {"sound", request.sound},
                           {"userInfo", request.userInfo},
                           {"trigger", encodeTrigger(request.trigger)},
                           {"fireDate", entry.fireDate.timeIntervalSinceReferenceDate()}});
    }
    json::Value delivered = json::Value::array();
    for (const auto& entry : state.delivered) {
        delivered.push_back({{"identifier", entry.identifier}, {"fireDate", entry.fireDate.timeIntervalSinceReferenceDate()}});
    }
    return {{"authorization", statusName(state.status)}, {"pending", pending}, {"delivered", delivered}};
}

NotificationFile::State decode(const json::Value& value) {
    NotificationFile::State state;
    // The three top-level keys may be missing and take defaults; inside an entry, a missing key
    // throws and the whole file reads as empty.
    state.status = statusNamed(value.value("authorization", std::string()));
    for (const json::Value& entry : value.value("pending", json::Value::array())) {
        NotificationRequest request;
        request.identifier = entry.at("identifier").get<std::string>();
        request.title = entry.at("title").get<std::string>();
        request.body = entry.at("body").get<std::string>();
        request.sound = entry.at("sound").get<bool>();
        request.userInfo = entry.at("userInfo");
        request.trigger = decodeTrigger(entry.at("trigger"));
        state.pending.push_back({std::move(request), Date(entry.at("fireDate").get<double>())});
    }
    for (const json::Value& entry : value.value("delivered", json::Value::array())) {
        state.delivered.push_back({entry.at("identifier").get<std::string>(), Date(entry.at("fireDate").get<double>())});
    }
    return state;
}

// An exclusive lock for as long as it lives.
class FileLock {
public:
    // Close-on-exec matters for the lock itself: flock belongs to the open file, so a descriptor
    // inherited by another program would keep it held after this one closes.
    explicit FileLock(const std::filesystem::path& file)
        : descriptor_(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {
        if (descriptor_ >= 0) {
            // A signal can end the wait before the lock is granted, so it is asked for again.
            while (::flock(descriptor_, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~FileLock() {
        // Closing releases the lock. The lock file stays on disk: if it were deleted, one process
        // could lock the old file while another locks a new one.
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int descriptor_;
};

}  // namespace

NotificationFile::NotificationFile(std::filesystem::path file) : file_(std::move(file)) {
    // Opening the lock file can create the file but not its folder.
    PrivateFolders::create(file_.parent_path());
}

NotificationFile::State NotificationFile::read() const {
    FileLock lock(file_.string() + ".lock");
    return readUnlocked();
}

// The caller must hold the lock. An update uses this and not read, because a second flock through
// a new descriptor waits even within one process and would never be granted.
NotificationFile::State NotificationFile::readUnlocked() const {
    const RegularFile::Contents contents = RegularFile::read(file_, fileLimit);
    if (contents.error) return {};
    try {
        return decode(json::Value::parse(contents.bytes));
    } catch (const std::exception&) {
        return {};
    }
}

// The change must not call read or update on the same file, as it would wait for the lock held
// here. Other processes wait while it runs, in ReminderDelivery until the server has answered.
// When it returns false or throws, nothing is written.
void NotificationFile::update(const std::function<bool(State&)>& change) const {
    FileLock lock(file_.string() + ".lock");
    State state = readUnlocked();
    if (!change(state)) return;
    if (state.delivered.size() > deliveredKept) {
        // Callers append, so the oldest entries are at the front: of 300, the first 44 go and 256
        // stay.
        state.delivered.erase(state.delivered.begin(),
                              state.delivered.end() - static_cast<std::ptrdiff_t>(deliveredKept));
    }
    if (AtomicFile::write(file_, encode(state).dump())) throw NotificationCenterError(writeFailure);
}

}  // namespace kelvo
