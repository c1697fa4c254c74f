/*
 * Drives the update controller against a fake updater, so each test can make an offer and watch
 * what the controller answers, shows and stores. An offer goes from the fake through the
 * controller's user driver, either to a window or straight to an automatic dismissal; the answer
 * comes back through the reply closure, which records it and tells the delegate. The fixture's
 * context decides whether an offer may be shown, and it is read through a lambda, so changing it
 * affects the running controller. Two plain tests at the end cover the support rule and the window
 * geometry without a fixture.
 */
#include <memory>
#include <optional>

#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "Kelvo/Services/Updates/UpdateController.hpp"
#include "KelvoCore/Support/Clock.hpp"
#include "KelvoPlatform/Updates/StandardUpdateWindow.hpp"

namespace kelvo {
namespace {

// Stands in for the feed updater: the test decides what it offers, and sees what it was asked.
class FakeUpdater : public Updater {
public:
    // Both references belong to the caller and are used by later offers, so they must outlive this
    // object.
    FakeUpdater(UserDriver& driver, UpdaterDelegate& delegate) : driver_(driver), delegate_(delegate) {}

    // Returns no value when the start succeeds, which is the default here.
    std::optional<QString> start() override { return startFailure; }
    void checkForUpdatesInBackground() override { ++backgroundChecks; }
    void checkForUpdates() override { ++userChecks; }
    bool canCheckForUpdates() const override { return true; }
    bool automaticallyChecksForUpdates() const override { return automaticallyChecks; }
    void setAutomaticallyChecksForUpdates(bool on) override { automaticallyChecks = on; }
    bool automaticallyDownloadsUpdates() const override { return automaticallyDownloads; }
    void setAutomaticallyDownloadsUpdates(bool on) override { automaticallyDownloads = on; }
    std::optional<Date> lastUpdateCheckDate() const override { return std::nullopt; }
    bool sessionInProgress() const override { return false; }

    // An offer as the updater makes it; the driver's answer reaches the delegate as a choice.
    void offer(const QString& version, UpdateState state) {
        const UpdateItem item{version, QStringLiteral("2"), {}, 1, {}};
        // The slot is added before the driver is called, because a held back offer may be answered
        // before showUpdateFound returns.
        replies.emplace_back();
        const std::size_t index = replies.size() - 1;
        // The closure keeps an index and not a reference, since a later offer can grow the vector
        // and move its elements.
        driver_.showUpdateFound(item, state, [this, index, item, state](UpdateChoice choice) {
            // The first answer counts; a second one for the same offer is ignored and does not
            // reach the delegate.
            if (replies[index]) return;
            replies[index] = choice;
            // The delegate learns of the choice before the driver takes the window down.
            delegate_.updaterUserMadeChoice(choice, item, state);
            driver_.dismissUpdateInstallation();
        });
    }

    std::optional<QString> startFailure;
    int backgroundChecks = 0;
    int userChecks = 0;
    bool automaticallyChecks = false;
    bool automaticallyDownloads = false;
    // One entry for each offer, in order. An empty entry means that the offer is still waiting for
    // an answer.
    std::vector<std::optional<UpdateChoice>> replies;

private:
    UserDriver& driver_;
    UpdaterDelegate& delegate_;
};

constexpr const char* supportedBundle =
    R"({"CFBundleIdentifier":"com.kelvo.app","KelvoUpdatesEnabled":true,)"
    R"("KelvoUpdateFeedURL":"https://updates.example.org/feed.json","KelvoUpdatePublicKey":"a2V5"})";

// The one combination used here that lets an offer appear. EachBusyConditionHoldsTheOfferBack
// changes its fields one at a time.
UpdateReminderPolicy::PresentationContext allowing() { return {true, true, true, false, true, false}; }

class UpdateControllerTest : public ::testing::Test {
protected:
    // Every test begins with a started controller that has already made one background check, so
    // later expectations count from 1.
    UpdateControllerTest() {
        controller.start();
        updater = made;
    }

    // Treats a hidden session window like a missing one, so a null result means that the user sees
    // no offer.
    StandardUpdateWindow* shownWindow() const {
        StandardUpdateWindow* window = controller.userDriver()->sessionWindow();
        return window && window->isVisible() ? window : nullptr;
    }

    // The assertions leave this helper but not the calling test, which goes on to its own
    // expectations after a failure here.
    void press(const char* button) {
        ASSERT_NE(shownWindow(), nullptr);
        auto* found = shownWindow()->findChild<QPushButton*>(QString::fromLatin1(button));
        ASSERT_NE(found, nullptr);
        QTest::mouseClick(found, Qt::LeftButton);
    }

    // These members are declared ahead of the controller because its initialiser refers to them;
    // they are also destroyed after it.
    UserDefaults defaults;
    AppTermination termination;
    MainWindowController windows;
    UpdateReminderPolicy::PresentationContext context;  // nothing allows an offer at first
    const BundleInfo bundle = BundleInfo::fromJson(supportedBundle);
    // Must stand before the controller: if the factory ran during the controller's construction, a
    // later initialiser would set the pointer back to null.
    FakeUpdater* made = nullptr;
    UpdateController controller{
        termination, defaults,
        UpdateController::Environment{
            bundle,
            [this](const QUrl&, const QString&, UserDriver& driver, UpdaterDelegate& delegate, std::function<void()>) {
                // Ownership goes to the controller, so the raw pointer kept in made is good only
                // while the controller holds the updater.
                auto updater = std::make_unique<FakeUpdater>(driver, delegate);
                made = updater.get();
                return updater;
            },
            windows, [this] { return context; }}};
    FakeUpdater* updater = nullptr;
};

TEST_F(UpdateControllerTest, StartsOnceWithAutomaticChecksAndChecksAtOnce) {
    // The fixture has started the controller already. This second start must not add another
    // check, so the count stays at 1.
    controller.start();

    EXPECT_TRUE(controller.isAvailable());
    EXPECT_TRUE(updater->automaticallyChecks);
    EXPECT_EQ(updater->backgroundChecks, 1);
}

TEST_F(UpdateControllerTest, AScheduledOfferWhileBusyWaitsWithoutBeingStoredAndReturnsOnceAllowed) {
    // The context is still the default one, so the offer is answered with a dismissal at once and
    // its version is kept as a pending reminder.
    updater->offer(QStringLiteral("1.2"), {});

    EXPECT_EQ(updater->replies.back(), UpdateChoice::dismiss);
    EXPECT_EQ(shownWindow(), nullptr);
    EXPECT_EQ(controller.pendingReminderVersion(), QStringLiteral("1.2"));
    // Nothing is stored, because a dismissal made by the controller itself must not count as the
    // user putting the version off.
    EXPECT_FALSE(defaults.object(UpdateReminderPolicy::deferredVersionKey).has_value());
    EXPECT_TRUE(controller.reminderTimerRunning());

    // Still busy, so trying the reminder starts no check and keeps it pending.
    controller.presentPendingReminderIfPossible();
    EXPECT_EQ(updater->backgroundChecks, 1);

    context = allowing();
    // The reminder does not reopen the old offer. It asks the updater for a fresh background
    // check, which takes the count from 1 to 2, and then clears the version and stops the timer.
    controller.presentPendingReminderIfPossible();
    EXPECT_EQ(updater->backgroundChecks, 2);
    EXPECT_EQ(controller.pendingReminderVersion(), std::nullopt);
    EXPECT_FALSE(controller.reminderTimerRunning());

    updater->offer(QStringLiteral("1.2"), {});
    EXPECT_NE(shownWindow(), nullptr);
    EXPECT_FALSE(updater->replies.back().has_value());
}

TEST_F(UpdateControllerTest, EachBusyConditionHoldsTheOfferBack) {
    // Each row differs from allowing() in exactly one field, from the first to the sixth, so every
    // condition is shown to be enough by itself.
    const std::vector<UpdateReminderPolicy::PresentationContext> busy = {
        {false, true, true, false, true, false}, {true, false, true, false, true, false},
        {true, true, false, false, true, false}, {true, true, true, true, true, false},
        {true, true, true, false, false, false}, {true, true, true, false, true, true}};
    for (const auto& each : busy) {
        context = each;
        updater->offer(QStringLiteral("1.2"), {});
        EXPECT_EQ(updater->replies.back(), UpdateChoice::dismiss);
    }
}

TEST_F(UpdateControllerTest, AUserDismissalDefersThatVersionForADay) {
    // Fixes the time at 1,000,000 seconds. A day is 86,400 seconds, so the deferral must end at
    // 1,086,400.
    const Clock::ScopedOverride now(Date::fromSecondsSince1970(1'000'000));
    context = allowing();
    updater->offer(QStringLiteral("1.2"), {});
    press("dismissUpdate");

    EXPECT_EQ(updater->replies.back(), UpdateChoice::dismiss);
    EXPECT_EQ(defaults.string(UpdateReminderPolicy::deferredVersionKey), "1.2");
    EXPECT_EQ(defaults.number(UpdateReminderPolicy::deferredUntilKey), 1'086'400);
    const UpdateReminderPolicy policy(defaults);
    // The deadline itself is already outside the deferral: one second earlier 1.2 stays quiet, at
    // the deadline it may return. Version 1.3 is not affected by the deferral of 1.2.
    EXPECT_FALSE(policy.shouldRemind("1.2", 1'086'399, false));
    EXPECT_TRUE(policy.shouldRemind("1.2", 1'086'400, false));
    EXPECT_TRUE(policy.shouldRemind("1.3", 1'000'001, false));
    EXPECT_FALSE(controller.reminderTimerRunning());

    // The clock has not moved, so 1.2 is still deferred although the context allows windows. It
    // becomes pending, and the automatic dismissal leaves the stored deadline as it was.
    updater->offer(QStringLiteral("1.2"), {});
    EXPECT_EQ(shownWindow(), nullptr);
    EXPECT_EQ(controller.pendingReminderVersion(), QStringLiteral("1.2"));
    EXPECT_EQ(defaults.number(UpdateReminderPolicy::deferredUntilKey), 1'086'400);

    // With the second field of the state set, the same version is shown in spite of its deferral.
    updater->offer(QStringLiteral("1.2"), {UpdateState::Stage::notDownloaded, true});
    EXPECT_NE(shownWindow(), nullptr);
}

TEST_F(UpdateControllerTest, SkippingAnUpdateWaitingForTheQuitClearsTheQuitFlag) {
    context = allowing();
    // Preparing an installation for the quit sets the termination flag and remembers the version;
    // skipping that version has to undo both.
    controller.updaterWillInstallUpdateOnQuit({QStringLiteral("1.2"), QStringLiteral("2"), {}, 1, {}}, [] {});
    EXPECT_TRUE(termination.updateOnQuitPending);
    EXPECT_EQ(controller.preparedUpdateVersion(), QStringLiteral("1.2"));

    updater->offer(QStringLiteral("1.2"), {UpdateState::Stage::installing, false});
    press("skipUpdate");

    EXPECT_FALSE(termination.updateOnQuitPending);
    EXPECT_EQ(controller.preparedUpdateVersion(), std::nullopt);
}

TEST_F(UpdateControllerTest, ReturningToTheTrayWithdrawsAShownOfferAndOffersItLater) {
    context = allowing();
    updater->offer(QStringLiteral("1.2"), {});
    // The controller may delete the window or just hide it, so a guarded pointer is used: it turns
    // null on deletion and both outcomes can be checked.
    QPointer<StandardUpdateWindow> window = shownWindow();
    ASSERT_FALSE(window.isNull());

    // The context turns busy before the window is withdrawn, so the offer has to wait and cannot
    // come straight back.
    context = {};
    controller.suspendPresentationForMenuBar();

    EXPECT_TRUE(window.isNull() || !window->isVisible());
    // The updater sees an ordinary dismissal, yet no deferral is stored, which lets the same
    // version return as soon as the context allows it.
    EXPECT_EQ(updater->replies.back(), UpdateChoice::dismiss);
    EXPECT_FALSE(defaults.object(UpdateReminderPolicy::deferredVersionKey).has_value());
    EXPECT_EQ(controller.pendingReminderVersion(), QStringLiteral("1.2"));
    EXPECT_TRUE(controller.reminderTimerRunning());

    context = allowing();
    controller.presentPendingReminderIfPossible();
    EXPECT_EQ(updater->backgroundChecks, 2);
}

TEST_F(UpdateControllerTest, AbortsAndFinishedCyclesSetTheErrorAndEndTheInstallation) {
    controller.updaterWillInstallUpdate({});
    EXPECT_TRUE(termination.installingUpdate);
    // An abort ends the installation state and keeps the updater's message unchanged as the last
    // error. A cycle that finishes without an error clears it again.
    controller.updaterDidAbort(QStringLiteral("更新的签名无效，已拒绝安装。"));
    EXPECT_FALSE(termination.installingUpdate);
    EXPECT_EQ(controller.lastError(), QStringLiteral("更新的签名无效，已拒绝安装。"));

    controller.updaterDidFinishUpdateCycle(std::nullopt);
    EXPECT_EQ(controller.lastError(), std::nullopt);
}

TEST(UpdateControllerSupport, FollowsIdentifierSchemeHostAndKey) {
    struct Case {
        const char* identifier;
        bool enabled;
        const char* feed;
        const char* key;
        bool supported;
    };
    const Case cases[] = {
        {"com.kelvo.app", true, "https://updates.example.org/feed.json", "a2V5", true},
        {"com.kelvo.app", true, "http://updates.example.org/feed.json", "a2V5", false},
        {"com.kelvo.preview", true, "http://updates.example.org/feed.json", "a2V5", true},
        {"com.kelvo.preview", true, "https://updates.example.org/feed.json", "a2V5", true},
        {"com.kelvo.preview", true, "ftp://updates.example.org/feed.json", "a2V5", false},
        {"com.kelvo.app", true, "https:///feed.json", "a2V5", false},
        {"com.kelvo.app", true, "feed.json", "a2V5", false},
        {"com.kelvo.app", true, "https://updates.example.org/feed.json", "", false},
        {"com.kelvo.app", true, "https://updates.example.org/feed.json", nullptr, false},
        {"com.kelvo.app", true, nullptr, "a2V5", false},
        {"com.kelvo.app", false, "https://updates.example.org/feed.json", "a2V5", false},
        {"com.kelvo.App", true, "https://updates.example.org/feed.json", "a2V5", false},
        {"com.example.app", true, "https://updates.example.org/feed.json", "a2V5", false},
        {nullptr, true, "https://updates.example.org/feed.json", "a2V5", false},
    };
    // A null pointer stands for a missing value and must not reach the std::string constructor,
    // which requires a real text.
    const auto text = [](const char* value) { return value ? std::optional<std::string>(value) : std::nullopt; };
    for (const Case& c : cases) {
        EXPECT_EQ(UpdateController::supports(text(c.identifier), c.enabled, text(c.feed), text(c.key)), c.supported)
            << (c.identifier ? c.identifier : "-") << " " << c.enabled << " " << (c.feed ? c.feed : "-") << " "
            << (c.key ? c.key : "-");
    }
}

TEST(UpdateWindowPositionerGeometry, CentresOverTheMainWindowInsideTheVisibleFrame) {
    const QRect visible(0, 0, 1440, 900);
    const QRect main(100, 200, 800, 600);
    // The main window's centre is (100 + 400, 200 + 300) = (500, 500). Half of 400 by 300 is taken
    // off, giving (300, 350).
    EXPECT_EQ(UpdateWindowPositioner::centeredFrame({400, 300}, main, visible), QRect(300, 350, 400, 300));
    // A window larger than the visible frame keeps its size and starts at the frame's left and top
    // edges: 500 - 1000 would be -500, so x becomes 0.
    EXPECT_EQ(UpdateWindowPositioner::centeredFrame({2000, 1000}, main, visible), QRect(0, 0, 2000, 1000));
    // Centring gives (1300, 800), which runs past the right and bottom edges, so the position is
    // pulled back to 1440 - 400 = 1040 and 900 - 300 = 600.
    EXPECT_EQ(UpdateWindowPositioner::centeredFrame({400, 300}, QRect(1300, 800, 400, 300), visible),
              QRect(1040, 600, 400, 300));
    // A visible frame that does not start at zero: the centre (1940, 300) gives (1740, 150),
    // already inside the range from 1440 to 2464.
    EXPECT_EQ(UpdateWindowPositioner::centeredFrame({400, 300}, QRect(1540, 100, 800, 400), QRect(1440, 0, 1024, 600)),
              QRect(1740, 150, 400, 300));
}

}  // namespace
}  // namespace kelvo
