#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>

#include "Kelvo/Services/Shell/AppClock.hpp"
#include "KelvoCore/Support/InternetDateTime.hpp"

namespace kelvo::testing {

inline Date instant(std::string_view text) { return *parseInternetDateTime(text); }

// Runs what the clock handed to later turns of the event loop, and what those handed on.
inline void runQueuedCalls() {
    for (int turn = 0; turn < 3; ++turn) QCoreApplication::sendPostedEvents();
}

// A clock on in-memory defaults and fake system events whose effects write into `effects`.
struct ClockHarness {
    ClockHarness(Date created, const TimeZone& zone)
        : clock(std::make_unique<AppClock>(created, zone, defaults, events)) {
        clock->setEffects({
            .refreshMenuBarLabel = [this] { effects.push_back("label"); },
            .scheduleWidgetPublish =
                [this](bool immediately) { effects.push_back(immediately ? "widgets now" : "widgets debounced"); },
            .refreshConflicts = [this] { effects.push_back("conflicts"); },
            .rescheduleReminders = [this] { effects.push_back("reminders"); },
        });
    }

    UserDefaults defaults;
    SystemEvents events;
    std::vector<std::string> effects;
    std::unique_ptr<AppClock> clock;
};

}  // namespace kelvo::testing
