/*
 * Takes the data controller through the outcomes of opening: account store, recovery store,
 * in-memory fallback and preview. Each opening test arranges a launch with its settings, guard and
 * files, opens a controller and reads back its startup error, sync mode and container
 * configuration. A configuration without a url marks a store in memory, and byte copies taken
 * beforehand show whether a file was touched. The remaining tests cover recovery names and
 * folders, the device ID and the shared controller.
 */
#include <gtest/gtest.h>

#include <functional>

#include "DamagedStore.hpp"
#include "Kelvo/Services/Account/CloudSyncMode.hpp"
#include "Kelvo/Services/Store/DataController.hpp"
#include "Kelvo/Services/Store/RecoveryStoreName.hpp"
#include "KelvoCore/Support/Digest.hpp"
#include "KelvoPlatform/ModelStore/Sqlite/SqliteConnection.hpp"
#include "ScopedEnvironment.hpp"
#include "StoreLaunch.hpp"
#include "StoreTestSupport.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

using namespace kelvo::testing;

// Binary mode keeps the bytes unaltered for comparison. A file that cannot be opened gives an
// empty string, so a store that vanished would differ from its earlier copy.
std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

void makeStore(const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    // The temporary container creates a store without days and closes it at the end of the
    // statement, so nothing holds the file when the controller opens it.
    ModelContainer(KelvoSchemaV8(), KelvoMigrationPlan(), ModelConfiguration::file(file));
}

TEST(DataControllerOpeningTests, ChoosesTheStoreFromSettingsAndFiles) {
    struct Case {
        const char* label;
        std::function<void(Launch&)> arrange;
        enum { account, recovery, memory } store;
        CloudSyncMode syncMode;
        bool paused;
        bool failed;
    };
    // The inner lambda runs after this call has returned, so it copies its captures; the name
    // pointer stays valid because the table passes string literals. With present false the setting
    // names a file that does not exist.
    const auto recoveryName = [](const char* name, bool present) {
        return [=](Launch& launch) {
            launch.defaults.set(RecoveryStoreName::defaultsKey, name);
            if (present) makeStore(launch.recoveryFolder() / name);
        };
    };
    const auto privateMode = CloudSyncMode::privateDatabase(containerID);
    // A well-formed recovery name decides the outcome even if its file is missing: the result is
    // the in-memory store with an error, not a quiet return to the account store. A malformed name
    // is passed over as if none were set. The text "false" leaves sync on; the Boolean false turns
    // it off.
    const std::vector<Case> cases{
        {"nothing set", [](Launch&) {}, Case::account, privateMode, false, false},
        {"recovery store present", recoveryName("recovered-AB_1.store", true), Case::recovery, CloudSyncMode::disabled(),
         false, false},
        {"recovery store missing", recoveryName("recovered-AB_1.store", false), Case::memory, CloudSyncMode::disabled(),
         false, true},
        {"name with a folder", recoveryName("a/b.store", false), Case::account, privateMode, false, false},
        {"name with a space", recoveryName("a b.store", false), Case::account, privateMode, false, false},
        {"name with a second dot", recoveryName("a.b.store", false), Case::account, privateMode, false, false},
        {"other extension", recoveryName("x.sqlite", false), Case::account, privateMode, false, false},
        {"trailing line break", recoveryName("x.store\n", false), Case::account, privateMode, false, false},
        {"sync off as text", [](Launch& launch) { launch.defaults.set("syncUserEnabled", "false"); }, Case::account,
         privateMode, false, false},
        {"sync off as Boolean", [](Launch& launch) { launch.defaults.set("syncUserEnabled", false); }, Case::account,
         CloudSyncMode::disabled(), false, false},
        {"paused by an account switch", [](Launch& launch) { launch.defaults.set("syncPausedByAccountSwitch", true); },
         Case::account, CloudSyncMode::disabled(), true, false},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.label);
        Launch launch;
        testCase.arrange(launch);
        const auto controller = launch.open();
        EXPECT_EQ(controller->startupError().has_value(), testCase.failed);
        EXPECT_EQ(controller->syncMode(), testCase.syncMode);
        EXPECT_EQ(controller->syncPausedByAccountSwitch(), testCase.paused);
        const ModelConfiguration& configuration = controller->container().configuration();
        switch (testCase.store) {
            case Case::account:
                EXPECT_EQ(configuration.url, launch.guard.store);
                EXPECT_EQ(launch.icons.materializations, 1) << "the account store is back-filled";
                break;
            case Case::recovery:
                EXPECT_EQ(configuration.url, launch.recoveryFolder() / "recovered-AB_1.store");
                // A recovery store is not back-filled, unlike the account store above.
                EXPECT_EQ(launch.icons.materializations, 0);
                break;
            case Case::memory:
                // Having no url is what tells the fallback from a store on disk.
                EXPECT_EQ(configuration.url, std::nullopt);
                EXPECT_FALSE(std::filesystem::exists(launch.recoveryFolder())) << "nothing is created";
                EXPECT_FALSE(std::filesystem::exists(launch.guard.store));
                break;
        }
        // The container's cloud setting must agree with the mode: a disabled mode gives no cloud
        // database, and the private mode gives the container's production environment.
        if (testCase.syncMode.isDisabled()) {
            EXPECT_EQ(configuration.cloudDatabase, std::nullopt);
        } else {
            EXPECT_EQ(configuration.cloudDatabase, (CloudDatabase{containerID, "Production"}));
        }
    }
}

TEST(DataControllerOpeningTests, ARecoveryStoreNameCountsOnlyAsAWholePlainFileName) {
    // Between them these use both letter cases, digits, a hyphen and an underscore ahead of the
    // one allowed extension.
    for (const char* name : {"recovered-AB_1.store", "x.store", "A-b_9.store"}) {
        EXPECT_TRUE(RecoveryStoreName::isValid(name)) << name;
    }
    // Each name breaks the form in one place, such as a separator, a space, a second dot, an empty
    // stem or a letter outside ASCII. The trailing line break matters because some pattern
    // matchers let an end anchor match just before it.
    for (const char* name : {"a/b.store", "a b.store", "a.b.store", "x.sqlite", "x.store\n", ".store", "../x.store",
                             "x.store.store", "ü.store"}) {
        EXPECT_FALSE(RecoveryStoreName::isValid(name)) << name;
    }
    Launch launch;
    // No file of this name exists, so the name alone is enough to switch sync off, before a store
    // is looked at.
    launch.defaults.set(RecoveryStoreName::defaultsKey, "recovered-1.store");
    EXPECT_EQ(CloudSyncMode::current(launch.bundle, launch.defaults, false), CloudSyncMode::disabled());
    // The same text inside an array is not a string setting, so it counts as no name and sync
    // stays on.
    launch.defaults.set(RecoveryStoreName::defaultsKey, DefaultsValue::Array{"recovered-1.store"});
    EXPECT_EQ(CloudSyncMode::current(launch.bundle, launch.defaults, false), CloudSyncMode::privateDatabase(containerID));
}

TEST(DataControllerOpeningTests, APreparationErrorOpensNoStoreAndBecomesTheStartupError) {
    Launch launch;
    launch.guard.error = "账号文件夹无法创建。";
    const auto controller = launch.open();
    EXPECT_EQ(controller->startupError(), "账号文件夹无法创建。");
    EXPECT_EQ(controller->syncMode(), CloudSyncMode::disabled());
    EXPECT_FALSE(controller->syncPausedByAccountSwitch());
    EXPECT_EQ(controller->container().configuration().url, std::nullopt);
    // The guard's store path is not even read, which shows that the preparation error is
    // considered before a store is chosen.
    EXPECT_EQ(launch.guard.storeURLReads, 0);
    EXPECT_FALSE(std::filesystem::exists(launch.guard.store));
    EXPECT_EQ(launch.pins.adoptions, 0);
    EXPECT_EQ(launch.icons.materializations, 0);
}

TEST(DataControllerOpeningTests, AStoreItCannotOpenIsLeftByteForByte) {
    // Both values live in the SQLite file header. Version 9 lies one past the V8 schema used here,
    // and 0 is the application ID of a database that no application has marked.
    const std::vector<std::pair<const char*, const char*>> cases{
        {"a newer version", "PRAGMA user_version = 9"},
        {"another application's database", "PRAGMA application_id = 0"},
    };
    for (const auto& [label, pragma] : cases) {
        SCOPED_TRACE(label);
        Launch launch;
        makeStore(launch.guard.store);
        // This temporary connection closes at the end of the statement, and the copy below is
        // taken afterwards, so it already contains the changed header.
        SqliteConnection(launch.guard.store, SqliteConnection::Mode::existingFile).execute(pragma);
        const std::string before = fileBytes(launch.guard.store);

        const auto controller = launch.open();
        EXPECT_TRUE(controller->startupError().has_value());
        EXPECT_EQ(controller->container().configuration().url, std::nullopt);
        EXPECT_EQ(controller->syncMode(), CloudSyncMode::disabled());
        // The fallback still answers a list request, with no days, so callers need no special case
        // for a failed opening.
        EXPECT_TRUE(controller->activeEvents(controller->container().mainContext()).empty());
        EXPECT_EQ(fileBytes(launch.guard.store), before);
    }
}

// Enough days, each with its time zone, history and a small image, that every table of them spans
// several pages.
void makeStoreWithManyDays(const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    ModelContainer store(KelvoSchemaV8(), KelvoMigrationPlan(), ModelConfiguration::file(file));
    ModelContext& context = store.mainContext();
    for (int index = 0; index < 300; ++index) {
        const Event event = day(UUID::random(), "Asia/Shanghai");
        // insertDay returns the stored row, so the image can be added before the save. 300 images
        // of 200 bytes come to 60,000 bytes, far more than one SQLite page of the default 4,096.
        insertDay(context, event)->set(EventEntity::iconImageData, std::optional(Blob{patternBytes(200, index)}));
        insertRevision(context, revisionOf(payloadOf(event), Date(index)));
    }
    context.save();
}

TEST(DataControllerOpeningTests, AStoreWhoseDaysOrHistoriesAreDamagedOpensAsTheFallbackAndIsLeftByteForByte) {
    // Both damages hit data that the opening reads in full, the day rows and the histories, so the
    // failure shows at once and not at some later read.
    const std::vector<std::pair<const char*, std::function<void(const std::filesystem::path&)>>> damages{
        {"a day's row as the list reads it",
         [](const auto& file) { DamagedStore::overstateLastColumnOfLastRow(file, "Event"); }},
        {"a page of the histories", [](const auto& file) { DamagedStore::garbleLastLeafPage(file, "EventRevision"); }},
    };
    for (const auto& [label, damage] : damages) {
        SCOPED_TRACE(label);
        Launch launch;
        makeStoreWithManyDays(launch.guard.store);
        damage(launch.guard.store);
        const std::string before = fileBytes(launch.guard.store);

        const auto controller = launch.open();
        ASSERT_TRUE(controller->startupError().has_value());
        EXPECT_NE(controller->startupError()->find("数据文件已损坏"), std::string::npos) << *controller->startupError();
        EXPECT_EQ(controller->container().configuration().url, std::nullopt);
        EXPECT_TRUE(controller->activeEvents(controller->container().mainContext()).empty());
        // Back-filling would write to the store, so it must not run once the damage has been
        // found.
        EXPECT_EQ(launch.icons.materializations, 0);
        EXPECT_EQ(fileBytes(launch.guard.store), before);
    }
}

TEST(DataControllerOpeningTests, DamageALaterReadMeetsBecomesTheStartupErrorAndTheFileIsWrittenNoMore) {
    Launch launch;
    makeStoreWithManyDays(launch.guard.store);
    // The images lie in a table of their own that neither the opening nor the list reads, so this
    // damage stays unnoticed until an image is fetched.
    DamagedStore::garbleLastLeafPage(launch.guard.store, "Event_iconImageData");
    const std::string before = fileBytes(launch.guard.store);
    {
        // The controller lives in this inner block so that it is closed before the bytes are
        // compared; a write on closing would count too.
        const auto controller = launch.open();
        ASSERT_EQ(controller->startupError(), std::nullopt) << "the images are read only when shown";
        ModelContext& context = controller->container().mainContext();
        const auto days = controller->activeEvents(context);
        ASSERT_EQ(days.size(), 300u);
        // The image is loaded when the property is asked for, through a row that was listed
        // without trouble, so the error comes out of a plain get.
        try {
            (void)days.back()->get(EventEntity::iconImageData);
            ADD_FAILURE() << "the damaged image was read";
        } catch (const ModelStoreError& error) {
            EXPECT_EQ(error.kind(), ModelStoreError::Kind::damaged);
        }
        // The error was thrown to the code reading the row, yet the controller has recorded it
        // too: startupError was empty after the opening and is now set.
        ASSERT_TRUE(controller->startupError().has_value());
        EXPECT_NE(controller->startupError()->find("数据文件已损坏"), std::string::npos);
        try {
            // The draft has a date, a time zone and a name, and the expected message joins a fixed
            // prefix to the startup error. The refusal therefore comes from the state of the store
            // and not from the draft.
            EventDraft draft(Date(800'000'000), *TimeZone::named("Asia/Shanghai"));
            draft.setName("新的日子");
            controller->save(draft, nullptr, context, std::nullopt);
            ADD_FAILURE() << "saved";
        } catch (const EventValidationError& error) {
            EXPECT_EQ(error.message(), "数据库尚未恢复：" + *controller->startupError());
        }
    }
    EXPECT_EQ(fileBytes(launch.guard.store), before);
}

TEST(DataControllerOpeningTests, ThePreviewHoldsEightSampleDaysAndPinsTheFirstQuietly) {
    Launch launch;
    // Set before the opening, because the samples are created then and take their time zone from
    // this setting.
    launch.defaults.set("timeZoneIdentifier", "Asia/Shanghai");
    const auto controller = launch.open(true);
    ASSERT_EQ(controller->startupError(), std::nullopt);
    EXPECT_EQ(controller->syncMode(), CloudSyncMode::disabled());
    EXPECT_EQ(controller->container().configuration().url, std::nullopt);
    EXPECT_EQ(launch.icons.materializations, 0);

    const auto rows = controller->activeEvents(controller->container().mainContext());
    ASSERT_EQ(rows.size(), 8u);
    for (std::size_t index = 0; index < rows.size(); ++index) {
        // The order is checked along with the identity: index 0 must carry the ID ending in 100
        // and index 7 the one ending in 107.
        EXPECT_EQ(rows[index]->get(EventEntity::id).uuidString(),
                  "00000000-0000-4000-8000-00000000010" + std::to_string(index));
        EXPECT_EQ(rows[index]->get(EventEntity::dateTimeZoneID), "Asia/Shanghai");
    }
    EXPECT_EQ(rows[0]->get(EventEntity::name), "秋日旅行");
    EXPECT_EQ(rows[7]->get(EventEntity::calendarKindRaw), "lunar");
    EXPECT_FALSE(controller->container().mainContext().hasChanges()) << "the samples are saved";
    ASSERT_EQ(launch.pins.pins.size(), 1u);
    // The pin refers to the first row as listed, so the pinned day and the top of the list have to
    // agree.
    EXPECT_EQ(launch.pins.pins[0].first, rows[0]->get(EventEntity::id));
    EXPECT_FALSE(launch.pins.pins[0].second) << "no data-changed signal";
}

TEST(DataControllerOpeningTests, APreviewThatFallsBackHasNoSamples) {
    Launch launch;
    // A preparation error outranks the preview. Both end in memory, but the fallback gets neither
    // samples nor a pin, so it cannot pass for a working preview.
    launch.guard.error = "无法准备。";
    const auto controller = launch.open(true);
    EXPECT_EQ(controller->startupError(), "无法准备。");
    EXPECT_TRUE(controller->activeEvents(controller->container().mainContext()).empty());
    EXPECT_TRUE(launch.pins.pins.empty());
}

TEST(DataControllerOpeningTests, TheDeviceIDIsMadeOnceAndKeptAcrossLaunches) {
    TemporaryFolder folder;
    std::string first;
    {
        // The block ends the first defaults object before another reads the same file, which
        // stands for a restart. The second object can know the ID only from disk.
        UserDefaults defaults(folder.file("defaults.json"));
        first = DataController::deviceID(defaults);
        EXPECT_EQ(DataController::deviceID(defaults), first);
    }
    UserDefaults relaunched(folder.file("defaults.json"));
    EXPECT_EQ(DataController::deviceID(relaunched), first);
    // Parsing the ID and printing it again gives the same text, so it is stored in the very form
    // that uuidString writes.
    EXPECT_EQ(UUID::parse(first)->uuidString(), first);
}

TEST(DataControllerOpeningTests, RecoveryStoresLieInTheFlavoursOwnFolder) {
    const AppPaths paths("com.kelvo.app", "/config", "/data");
    // Identifier and flag change together between the two checks, and both folder levels change
    // with them, so the flavours do not share recovery files.
    EXPECT_EQ(DataController::recoveryDirectory(paths, false), "/data/Kelvo/Kelvo/Recovery");
    const AppPaths preview("com.kelvo.preview", "/config", "/data");
    EXPECT_EQ(DataController::recoveryDirectory(preview, true), "/data/KelvoPreview/KelvoPreview/Recovery");
}

TEST(DataControllerSharedTests, TheRunHasOneStoreAndATestRunGetsThePreviewStore) {
    TemporaryFolder folder;
    // The folders must be redirected before the first call to shared, because that call builds the
    // controller which later calls return. The temporary folder is declared first, so it outlives
    // both overrides.
    const ScopedEnvironment data("XDG_DATA_HOME", folder.file("data").string());
    const ScopedEnvironment config("XDG_CONFIG_HOME", folder.file("config").string());
    DataController& controller = DataController::shared();
    EXPECT_EQ(&DataController::shared(), &controller);
    EXPECT_EQ(controller.startupError(), std::nullopt);
    EXPECT_EQ(controller.container().configuration().url, std::nullopt);
    // No preview flag is passed here. Eight days, the number of samples, and the missing url show
    // that shared itself chose the preview store for a test run.
    EXPECT_EQ(controller.activeEvents(controller.container().mainContext()).size(), 8u);
    EXPECT_FALSE(std::filesystem::exists(folder.file("data"))) << "the preview writes no folder";
}

}  // namespace
}  // namespace kelvo
