/*
 * Checks which bundle descriptions let the update controller talk to its feed. Each parameter is a
 * JSON text filled in with a loopback server's address and a test public key, then handed to a
 * controller whose factory builds the real updater inside a temporary folder. After starting the
 * controller and asking for a check, the test compares availability with the parameter, then looks
 * at the outcome: a finished check without an error, or a server that saw no request.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "Kelvo/Services/Updates/UpdateController.hpp"
#include "KelvoPlatform/Updates/FeedUpdater.hpp"
#include "TemporaryFolder.hpp"
#include "UpdateTestSupport.hpp"

namespace kelvo {
namespace {

namespace fs = std::filesystem;

// The name becomes the last part of the generated test name, so it must be unique in the list and
// use characters GoogleTest accepts there, such as letters and digits.
struct Bundle {
    const char* name;
    // %1 is the loopback feed's address.
    const char* json;
    bool available;
};

class UpdateAvailability : public ::testing::TestWithParam<Bundle> {};

// The controller over the real feed updater, installed in a temporary root: only a supported
// bundle ever reaches the feed.
TEST_P(UpdateAvailability, OnlyASupportedBundleReachesTheFeed) {
    testing::TemporaryFolder folder;
    testing::LoopbackServer server;
    testing::TestSigningKey key;
    // A feed with no items is a complete answer with nothing to offer, so a supported bundle's
    // check can end without an error.
    server.setResponse(QStringLiteral("/feed.json"), R"({"items":[]})");
    fs::create_directories(folder.file("install/versions/1"));
    // The temporary stream closes at the end of this statement, so the program file is on disk
    // before the updater is pointed at it.
    std::ofstream(folder.file("install/versions/1/kelvo")) << "build one";
    const BundleInfo bundle = BundleInfo::fromJson(QString::fromLatin1(GetParam().json)
                                                       .arg(server.url(QStringLiteral("/feed.json")),
                                                            QString::fromStdString(key.publicKeyBase64()))
                                                       .toStdString());
    UserDefaults defaults;
    AppTermination termination;
    MainWindowController windows;
    // The factory captures the folder by reference. Declared last, the controller is destroyed
    // first, while the folder and the server still exist.
    UpdateController controller(
        termination, defaults,
        {bundle,
         [&](const QUrl& feed, const QString& publicKey, UserDriver& driver, UpdaterDelegate& delegate,
             std::function<void()> quit) {
             FeedUpdater::Configuration configuration;
             configuration.feedURL = feed;
             configuration.publicKey = publicKey;
             configuration.runningBuild = QStringLiteral("1");
             // The loopback feed uses plain HTTP, so the updater has to accept it as well; the
             // controller's own rule about schemes is tested by ReleaseOverHttp.
             configuration.allowsHttp = true;
             configuration.installRoot = InstallRoot(folder.file("install"));
             configuration.program = folder.file("install/versions/1/kelvo");
             configuration.stagingFolder = folder.file("cache");
             configuration.quitApplication = std::move(quit);
             return std::make_unique<FeedUpdater>(std::move(configuration), driver, delegate);
         },
         windows, [] { return UpdateReminderPolicy::PresentationContext{}; }});

    controller.start();
    controller.checkForUpdates();

    EXPECT_EQ(controller.isAvailable(), GetParam().available);
    if (GetParam().available) {
        EXPECT_TRUE(testing::spinUntil([&] { return controller.lastUpdateCheckDate().has_value(); }));
        EXPECT_EQ(controller.lastError(), std::nullopt);
    } else {
        // The condition never holds, so this uses up the whole wait and gives a stray request time
        // to arrive before the count is read.
        testing::spinUntil([] { return false; }, 200);
        EXPECT_EQ(server.requestCount(), 0);
    }
}

// The first bundle is the accepted one, and the others each spoil a single property of it. The
// switch must be a JSON boolean, so the text "true" counts as off, and a number in place of the
// key is refused just like an empty one.
INSTANTIATE_TEST_SUITE_P(
    Bundles, UpdateAvailability,
    ::testing::Values(
        Bundle{"PreviewOverHttp",
               R"({"CFBundleIdentifier":"com.kelvo.preview","KelvoUpdatesEnabled":true,"KelvoUpdateFeedURL":"%1","KelvoUpdatePublicKey":"%2"})",
               true},
        Bundle{"ReleaseOverHttp",
               R"({"CFBundleIdentifier":"com.kelvo.app","KelvoUpdatesEnabled":true,"KelvoUpdateFeedURL":"%1","KelvoUpdatePublicKey":"%2"})",
               false},
        Bundle{"SwitchAbsent",
               R"({"CFBundleIdentifier":"com.kelvo.preview","KelvoUpdateFeedURL":"%1","KelvoUpdatePublicKey":"%2"})",
               false},
        Bundle{"SwitchNotABoolean",
               R"({"CFBundleIdentifier":"com.kelvo.preview","KelvoUpdatesEnabled":"true","KelvoUpdateFeedURL":"%1","KelvoUpdatePublicKey":"%2"})",
               false},
        Bundle{"SwitchOff",
               R"({"CFBundleIdentifier":"com.kelvo.preview","KelvoUpdatesEnabled":false,"KelvoUpdateFeedURL":"%1","KelvoUpdatePublicKey":"%2"})",
               false},
        Bundle{"EmptyKey",
               R"({"CFBundleIdentifier":"com.kelvo.preview","KelvoUpdatesEnabled":true,"KelvoUpdateFeedURL":"%1","KelvoUpdatePublicKey":""})",
               false},
        Bundle{"KeyNotText",
               R"({"CFBundleIdentifier":"com.kelvo.preview","KelvoUpdatesEnabled":true,"KelvoUpdateFeedURL":"%1","KelvoUpdatePublicKey":32,"unused":"%2"})",
               false},
        Bundle{"AnotherIdentifier",
               R"({"CFBundleIdentifier":"com.example.days","KelvoUpdatesEnabled":true,"KelvoUpdateFeedURL":"%1","KelvoUpdatePublicKey":"%2"})",
               false},
        Bundle{"NoIdentifier",
               R"({"KelvoUpdatesEnabled":true,"KelvoUpdateFeedURL":"%1","KelvoUpdatePublicKey":"%2"})", false}),
    [](const ::testing::TestParamInfo<Bundle>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelvo
