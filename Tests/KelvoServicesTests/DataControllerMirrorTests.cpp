/*
 * Covers the link between a data controller and the mirror that exchanges its store with a shared
 * folder cloud. The tests check which stores get a mirror, how a day saved on one computer reaches
 * another and its sync status, that the mirror is destroyed before its store, and that observers
 * follow the mirror currently set. Computers built on the same root share one cloud, and a manual
 * scheduler drives their work, so time passes where a test advances it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Kelvo/Services/Store/DataController.hpp"
#include "Kelvo/Services/Store/RecoveryStoreName.hpp"
#include "Kelvo/Services/Sync/FolderCloudSyncAccess.hpp"
#include "Kelvo/Services/Sync/SyncStatusService.hpp"
#include "KelvoPlatform/FolderCloud/SignedInState.hpp"
#include "KelvoPlatform/ManualScheduler.hpp"
#include "StoreLaunch.hpp"
#include "StoreTestSupport.hpp"
#include "SyncStatusTestSupport.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

using namespace kelvo::testing;
using namespace std::chrono_literals;

// A computer of one shared folder cloud: its launch folder, its own cloud folder, signed in to
// "alice", and a store owner that mirrors through the shared scheduler.
struct Computer {
    Computer(const std::filesystem::path& root, ManualScheduler& scheduler)
        : configuration{root, launch.folder.file("cloud")}, scheduler(scheduler) {
        SignedInState signedIn;
        signedIn.account = "alice";
        signedIn.status = CloudAccountStatus::available;
        // A result that converts to true counts as a failed write, in the manner of an error code.
        EXPECT_FALSE(signedIn.write(configuration));
    }

    // The factory captures this computer by pointer, so the computer must outlive the controllers
    // that hold the factory. Counting here tells a mirror that was never requested from one that
    // was made and dropped.
    DataController::MirrorFactory mirrors() {
        return [this](ModelContainer& container) {
            ++mirrorsMade;
            return std::make_unique<StoreMirror>(container, configuration, scheduler);
        };
    }

    std::unique_ptr<DataController> open(bool isPreview = false) {
        // The mode is worked out from the defaults as they stand now, so a test has to change its
        // settings before it calls open.
        launch.guard.mode = CloudSyncMode::current(launch.bundle, launch.defaults, isPreview);
        return std::make_unique<DataController>(DataController::Environment{
            launch.guard, launch.pins, launch.icons, launch.defaults, launch.bundle, launch.paths, isPreview,
            Date(800'000'000), mirrors()});
    }

    // Must stay declared before configuration, whose initializer asks it for a folder path;
    // members are built in declaration order.
    Launch launch;
    FolderCloudConfiguration configuration;
    ManualScheduler& scheduler;
    int mirrorsMade = 0;
};

// Returns the names in the order activeEvents lists the rows, so comparing the result with a
// vector checks order as well as content.
std::vector<std::string> names(DataController& controller) {
    std::vector<std::string> listed;
    for (const auto& row : controller.activeEvents(controller.container().mainContext())) {
        listed.push_back(row->get(EventEntity::name));
    }
    return listed;
}

// Writes straight through the main context and bypasses the controller's own insert, so the mirror
// has to pick the day up from the saved store.
void saveDay(DataController& controller, const std::string& name) {
    Event event = day(UUID::random());
    event.setName(name);
    ModelContext& context = controller.container().mainContext();
    insertDay(context, event);
    context.save();
}

class DataControllerMirrorTest : public ::testing::Test {
protected:
    TemporaryFolder cloud;
    ManualScheduler scheduler;
};

TEST_F(DataControllerMirrorTest, OnlyAnAccountStoreOpenedForSyncIsMirrored) {
    struct Case {
        const char* label;
        std::function<void(Computer&)> arrange;
        bool isPreview;
        bool mirrored;
    };
    // One case leaves the settings alone and is mirrored; the other five each change one thing and
    // must end without a mirror. A user switch, an account pause, a recovery store, a preview and
    // a failed preparation are thus shown to be sufficient on their own.
    const std::vector<Case> cases{
        {"synced account store", [](Computer&) {}, false, true},
        {"sync switched off", [](Computer& computer) { computer.launch.defaults.set("syncUserEnabled", false); }, false,
         false},
        {"paused by an account switch",
         [](Computer& computer) { computer.launch.defaults.set("syncPausedByAccountSwitch", true); }, false, false},
        {"recovery store",
         [](Computer& computer) {
             computer.launch.defaults.set(RecoveryStoreName::defaultsKey, "recovered-AB_1.store");
             std::filesystem::create_directories(computer.launch.recoveryFolder());
             // The temporary container creates the recovery file and closes at the end of this
             // statement, before the controller opens the same file.
             ModelContainer(KelvoSchemaV8(), KelvoMigrationPlan(),
                            ModelConfiguration::file(computer.launch.recoveryFolder() / "recovered-AB_1.store"));
         },
         false, false},
        {"preview store", [](Computer&) {}, true, false},
        {"in-memory fallback after a failed preparation",
         [](Computer& computer) { computer.launch.guard.error = "账号文件夹无法准备"; }, false, false},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.label);
        // The label names a subfolder, so each case has its own cloud root although the fixture's
        // folder and scheduler are shared.
        Computer computer(cloud.file(testCase.label), scheduler);
        testCase.arrange(computer);
        const auto controller = computer.open(testCase.isPreview);
        EXPECT_EQ(controller->mirror() != nullptr, testCase.mirrored);
        // Checked besides the null pointer: a mirror built for a store that should have none would
        // raise the count to 1 even if it were then discarded.
        EXPECT_EQ(computer.mirrorsMade, testCase.mirrored ? 1 : 0);
        if (testCase.mirrored) {
            EXPECT_FALSE(controller->syncMode().isDisabled());
        }
    }
}

TEST_F(DataControllerMirrorTest, AnotherComputersDayReachesTheStoreAndTheSyncStatusHearsIt) {
    Computer here(cloud.path(), scheduler);
    Computer there(cloud.path(), scheduler);
    const auto elsewhere = there.open();
    // Saved before the second store opens, and no time is advanced in between, so the first
    // exchange here already has a day to bring.
    saveDay(*elsewhere, "在别处写下的日子");

    const auto controller = here.open();
    FakeSyncAccount account(scheduler);
    // Declared before the service, whose callback increments it by reference, so it is destroyed
    // after the service.
    int dataChanges = 0;
    // Started in the turn the store opened, as the application starts its services.
    SyncStatusService status(SyncStatusService::Neighbours{
        .scheduler = scheduler,
        .account = account,
        .notifications = controller->syncNotifications(),
        .defaults = here.launch.defaults,
        .verifiedAccount = [] { return std::optional<std::string>("_user1"); },
        .accountDidChange = [] {},
        .mainContext = [&]() -> ModelContext& { return controller->container().mainContext(); },
        .reconcileSyncedState = [&](ModelContext& context, Date now) { controller->reconcileSyncedState(context, now); },
        .dataChanged = [&] { ++dataChanges; },
        .now = [] { return Date(800'000'100); },
    });
    status.start(controller->syncMode());
    // Gives both mirrors and the status service their first turn; the checks below rely on the
    // work queued by the openings and by start having run.
    scheduler.advance(1s);
    ASSERT_TRUE(controller->mirror()->isAttached());
    EXPECT_EQ(names(*controller), std::vector<std::string>{"在别处写下的日子"});
    EXPECT_EQ(dataChanges, 1);

    // A later day arrives through the poll: a remote change and a finished import, one refresh.
    saveDay(*elsewhere, "又一个日子");
    // Puts the day into the cloud at once instead of leaving it to the export interval, so the
    // next poll is sure to find it.
    elsewhere->mirror()->exportNow();
    // One second beyond the poll interval, so a poll falls due within this advance wherever the
    // last one lay.
    scheduler.advance(StoreMirror::importPoll + 1s);
    EXPECT_EQ(names(*controller).size(), 2u);
    // The counter is not reset: 1 from the first exchange and 1 from this poll make 2. Separate
    // refreshes for the remote change and the finished import would make 3.
    EXPECT_EQ(dataChanges, 2) << "the moved content raises the signal once";
    EXPECT_EQ(status.state().kind(), SyncStatusService::State::Kind::lastExchange);
}

TEST_F(DataControllerMirrorTest, TheMirrorGoesBeforeTheStoreItMirrors) {
    // Saves a day as it goes: only possible while its store is still open.
    class LastWordMirror : public StoreMirror {
    public:
        LastWordMirror(ModelContainer& container, const FolderCloudConfiguration& configuration, Scheduler& scheduler)
            : StoreMirror(container, configuration, scheduler), store_(container) {}
        // Runs before the StoreMirror base is torn down and writes through a reference to the
        // container. That works only if the controller destroys its mirror first; in the opposite
        // order the reference would point to a destroyed container.
        ~LastWordMirror() override {
            ModelContext& context = store_.mainContext();
            insertDay(context, day(uuid("00000000-0000-4000-8000-0000000000AA")));
            context.save();
        }

    private:
        ModelContainer& store_;
    };
    Computer computer(cloud.path(), scheduler);
    computer.launch.guard.mode = CloudSyncMode::current(computer.launch.bundle, computer.launch.defaults, false);
    // Builds the environment here instead of calling computer.open, because the factory has to
    // return the subclass.
    auto controller = std::make_unique<DataController>(DataController::Environment{
        computer.launch.guard, computer.launch.pins, computer.launch.icons, computer.launch.defaults,
        computer.launch.bundle, computer.launch.paths, false, Date(800'000'000), [&](ModelContainer& container) {
            return std::make_unique<LastWordMirror>(container, computer.configuration, scheduler);
        }});
    scheduler.runDue();
    ASSERT_NE(controller->mirror(), nullptr);
    controller.reset();
    // Lets an export interval pass after the mirror is gone, so a timer it had left on the shared
    // scheduler would come due here.
    scheduler.advance(StoreMirror::exportInterval);

    // A fresh container reads the file from disk. The test body inserts no day, so the one event
    // found is the one the destructor saved.
    ModelContainer reopened(KelvoSchemaV8(), KelvoMigrationPlan(), ModelConfiguration::file(computer.launch.guard.store));
    EXPECT_EQ(reopened.mainContext().fetch(EventEntity::all()).size(), 1u);
}

// A mirror of an unsynced in-memory store: it attaches to nothing, so only the test's own emits
// reach its observers.
struct SilentMirror {
    explicit SilentMirror(Scheduler& scheduler) : mirror(*store, FolderCloudConfiguration{}, scheduler) {}
    // Must stay before mirror. The constructor's list names mirror alone, but store is set first
    // because it is declared first, and only then is there a container to dereference. Destruction
    // runs the other way, mirror before store.
    std::unique_ptr<ModelContainer> store = memoryStore();
    StoreMirror mirror;
};

TEST(StoreMirrorNotificationsTests, ObservationsFollowTheStoresCurrentMirror) {
    ManualScheduler scheduler;
    SilentMirror first(scheduler);
    // Held by pointer so that the test can destroy it midway, while the notifications are still
    // following it.
    auto second = std::make_unique<SilentMirror>(scheduler);
    StoreMirrorNotifications notifications;
    std::vector<std::string> heard;
    const auto remoteToken = notifications.observeRemoteChange([&] { heard.push_back("remote"); });
    // The returned token is dropped, so this observation stays to the end; that is why "ended" is
    // still heard after the remote observer has been removed.
    notifications.observeExchangeEvent([&](const CloudExchangeEvent& event) {
        heard.push_back(event.endDate ? "ended" : "started");
    });
    CloudExchangeEvent ended;
    ended.endDate = Date(800'000'000);

    emit first.mirror.remoteChange();
    EXPECT_TRUE(heard.empty()) << "observed before any mirror";

    notifications.follow(&first.mirror);
    emit first.mirror.remoteChange();
    emit first.mirror.eventChanged(ended);
    EXPECT_EQ(heard, (std::vector<std::string>{"remote", "ended"}));

    heard.clear();
    notifications.follow(&second->mirror);
    // The former mirror speaks first. Had follow kept the old connection, "remote" would appear
    // twice in the list.
    emit first.mirror.remoteChange();
    emit second->mirror.remoteChange();
    emit second->mirror.eventChanged(CloudExchangeEvent{});
    EXPECT_EQ(heard, (std::vector<std::string>{"remote", "started"})) << "only the current mirror is heard";

    heard.clear();
    // Removes one observation while a mirror is being followed, so it must take effect on the live
    // connection and not just at the next follow.
    notifications.removeObserver(remoteToken);
    emit second->mirror.remoteChange();
    EXPECT_TRUE(heard.empty());

    // A mirror destroyed without a follow leaves the observations for the next one.
    second.reset();
    notifications.follow(&first.mirror);
    emit first.mirror.eventChanged(ended);
    EXPECT_EQ(heard, std::vector<std::string>{"ended"});
}

}  // namespace
}  // namespace kelvo
