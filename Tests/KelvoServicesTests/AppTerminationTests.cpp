/*
 * Pins down which stored values let a quit request end the application and which quit sources
 * count as the system's own. One test walks a table of values, storing them in fresh defaults and
 * asking for the decision; the other checks the sources directly.
 */
#include <gtest/gtest.h>

#include "Kelvo/Services/Shell/AppTermination.hpp"

namespace kelvo {
namespace {

TEST(AppTerminationTests, OnlyAStoredBooleanFalseLetsAQuitRequestQuit) {
    struct Case {
        const char* name;
        std::optional<DefaultsValue> stored;
        bool keepsRunning;
    };
    const std::vector<Case> cases{
        {"absent", std::nullopt, true},
        {"true", DefaultsValue(true), true},
        {"false", DefaultsValue(false), false},
        {"the text no", DefaultsValue("no"), true},
        {"the text false", DefaultsValue("false"), true},
        {"the number 0", DefaultsValue(0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserDefaults defaults;
        // An absent value is not stored at all, so the first row tests the fallback for a missing
        // key, which is to keep running.
        if (c.stored) defaults.set("keepInMenuBarOnQuit", *c.stored);
        EXPECT_EQ(AppTermination::keepsRunningOnQuit(defaults), c.keepsRunning);
    }
}

TEST(AppTerminationTests, SignalsShutdownAndTheSessionEndingSpeakForTheSystem) {
    EXPECT_FALSE(AppTermination::isSystemQuit(QuitSource::application));
    for (const QuitSource source : {QuitSource::terminationSignal, QuitSource::shutdown, QuitSource::sessionEnd})
        EXPECT_TRUE(AppTermination::isSystemQuit(source));
}

}  // namespace
}  // namespace kelvo
