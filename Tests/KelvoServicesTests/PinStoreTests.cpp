/*
 * Checks how the single pinned day is kept in a JSON file, changed, announced and taken over from
 * older data. The fixture gives each store a file in a temporary folder and counts the
 * data-changed callback, while a signal spy counts pinnedIDChanged, so a file write, a callback
 * and a signal can be told apart. A second store on the same file shows what was really saved.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "AccountTestSupport.hpp"
#include "FileMode.hpp"
#include "Kelvo/Services/Sync/PinStore.hpp"

namespace kelvo {
namespace {

using testing::readFile;
using testing::TemporaryFolder;

const UUID a = *UUID::parse("11111111-2222-4333-8444-555555555555");
const UUID b = *UUID::parse("AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE");
const UUID c = *UUID::parse("CCCCCCCC-BBBB-4CCC-8DDD-EEEEEEEEEEEE");

// A pin store on a file in a temporary folder that counts its data-changed signals.
struct PinFixture {
    TemporaryFolder folder;
    // The "account" folder does not exist yet, so the first pin has to create it. The path is
    // built from folder, which must therefore be declared first.
    std::filesystem::path file = folder.path() / "account" / "local-pin.json";
    int dataChanges = 0;

    // The callback holds a pointer to this fixture, so the fixture has to outlive the stores it
    // makes.
    std::unique_ptr<PinStore> make() {
        return std::make_unique<PinStore>(file, [this] { ++dataChanges; });
    }
    void write(const std::string& bytes) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    json::Value contents() const { return json::parse(readFile(file)); }
};

TEST(PinStoreTests, WithoutAFileNothingIsPinnedAndAPinIsWrittenAndAnnouncedOnce) {
    PinFixture fixture;
    const auto pins = fixture.make();
    EXPECT_EQ(pins->pinnedID(), std::nullopt);
    EXPECT_TRUE(pins->needsLegacyAdoption());
    QSignalSpy changes(pins.get(), &PinStore::pinnedIDChanged);

    pins->pin(b, true);
    EXPECT_EQ(readFile(fixture.file), R"({"pinnedEventID":"AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE"})");
    EXPECT_EQ(testing::fileMode(fixture.file), 0600u);
    EXPECT_EQ(fixture.dataChanges, 1);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_TRUE(pins->isPinned(b));
    EXPECT_FALSE(pins->needsLegacyAdoption());

    // With the file gone, a needless write would bring it back and be seen.
    std::filesystem::remove(fixture.file);
    pins->pin(b, true);
    EXPECT_FALSE(std::filesystem::exists(fixture.file)) << "an unchanged pin writes nothing";
    EXPECT_EQ(fixture.dataChanges, 1);
    // Releasing a does nothing because b is the pinned day.
    pins->releaseIfPinned(a);
    EXPECT_TRUE(pins->isPinned(b));
    // The second argument decides whether the data-changed callback runs: with false its count
    // stays at 1, while the signal count rises to 2. Unpinning leaves "{}" behind instead of
    // removing the file, and a store that finds "{}" does not ask for legacy adoption.
    pins->pin(std::nullopt, false);
    EXPECT_EQ(readFile(fixture.file), "{}");
    EXPECT_EQ(fixture.dataChanges, 1);
    EXPECT_EQ(changes.count(), 2);

    EXPECT_EQ(fixture.make()->pinnedID(), std::nullopt);
}

TEST(PinStoreTests, TogglingTwiceWritesTwiceAndEndsUnpinned) {
    PinFixture fixture;
    const auto pins = fixture.make();
    pins->toggle(a);
    EXPECT_EQ(fixture.contents(), json::Value({{"pinnedEventID", a.uuidString()}}));
    EXPECT_EQ(fixture.make()->pinnedID(), a);
    pins->toggle(a);
    EXPECT_EQ(readFile(fixture.file), "{}");
    EXPECT_EQ(fixture.dataChanges, 2);
    EXPECT_EQ(pins->pinnedID(), std::nullopt);
}

TEST(PinStoreTests, TheFileIsReadOnceAndABadOneStaysUntilThePinChanges) {
    struct FileCase {
        const char* bytes;
        std::optional<UUID> pinned;
        bool needsAdoption;
    };
    // A file that exists rules out adoption, even when it cannot be parsed. The second row holds b
    // in lower case beside an unknown key and still reads as b.
    const std::vector<FileCase> cases = {
        {"{}", std::nullopt, false},
        {R"({"pinnedEventID":"aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee","other":1})", b, false},
        {R"({"pinnedEventID":"not a uuid"})", std::nullopt, false},
        {R"({"pinnedEventID":7})", std::nullopt, false},
        {"[1]", std::nullopt, false},
        {"pinned", std::nullopt, false},
    };
    for (const FileCase& fileCase : cases) {
        SCOPED_TRACE(fileCase.bytes);
        PinFixture fixture;
        fixture.write(fileCase.bytes);
        const auto pins = fixture.make();
        EXPECT_EQ(pins->pinnedID(), fileCase.pinned);
        EXPECT_EQ(pins->needsLegacyAdoption(), fileCase.needsAdoption);
        // The keeper a is in the list, so this adoption would succeed if no file existed. The
        // unchanged pin and bytes show that the file alone prevents it.
        pins->adoptLegacy({a, c}, a);
        EXPECT_EQ(pins->pinnedID(), fileCase.pinned);
        EXPECT_EQ(readFile(fixture.file), fileCase.bytes);
    }
}

TEST(PinStoreTests, ALegacyPinIsAdoptedOnlyForAKeeperAmongThePinnedDays) {
    struct AdoptionCase {
        const char* name;
        std::vector<UUID> pinnedIDs;
        std::optional<UUID> keeper;
        std::optional<UUID> adopted;
    };
    const std::vector<AdoptionCase> cases = {
        {"keeper among them", {a, b}, b, b},
        {"keeper elsewhere", {a, b}, c, std::nullopt},
        {"no pinned days", {}, b, std::nullopt},
        {"no keeper", {a, b}, std::nullopt, std::nullopt},
    };
    for (const AdoptionCase& adoption : cases) {
        SCOPED_TRACE(adoption.name);
        PinFixture fixture;
        const auto pins = fixture.make();
        QSignalSpy changes(pins.get(), &PinStore::pinnedIDChanged);
        pins->adoptLegacy(adoption.pinnedIDs, adoption.keeper);
        EXPECT_EQ(pins->pinnedID(), adoption.adopted);
        // An adopted pin is saved and signalled once, but it does not count as a data change, so
        // the callback stays silent even in the first row. Without an adoption no file appears,
        // and the question stays open for a later start.
        EXPECT_EQ(std::filesystem::exists(fixture.file), adoption.adopted.has_value());
        EXPECT_EQ(fixture.dataChanges, 0);
        EXPECT_EQ(changes.count(), adoption.adopted ? 1 : 0);
    }
    PinFixture pinned;
    const auto pins = pinned.make();
    pins->pin(a, false);
    // A pin that is already set wins over the legacy one, although b is a valid keeper here.
    pins->adoptLegacy({b}, b);
    EXPECT_EQ(pins->pinnedID(), a);
}

TEST(PinStoreTests, InMemoryOrWithoutAFolderThePinLastsForTheRunOnly) {
    int dataChanges = 0;
    PinStore memory(std::nullopt, [&] { ++dataChanges; });
    memory.pin(a, true);
    EXPECT_TRUE(memory.isPinned(a));
    EXPECT_EQ(dataChanges, 1);
    memory.pin(std::nullopt, true);
    // Without a file there is no "{}" to remember the unpinning, so the store asks for adoption
    // again.
    EXPECT_TRUE(memory.needsLegacyAdoption());
    memory.adoptLegacy({b}, b);
    EXPECT_EQ(memory.pinnedID(), b);

    TemporaryFolder folder;
    // A regular file in the folder's place makes it impossible to create the folder. The pin still
    // holds in memory, and a second store on the same path finds nothing.
    const auto blocker = folder.write("blocker", "a file where the folder belongs");
    PinStore blocked(blocker / "account" / "local-pin.json", [] {});
    blocked.pin(a, true);
    EXPECT_TRUE(blocked.isPinned(a));
    EXPECT_EQ(PinStore(blocker / "account" / "local-pin.json", [] {}).pinnedID(), std::nullopt);
}

}  // namespace
}  // namespace kelvo
