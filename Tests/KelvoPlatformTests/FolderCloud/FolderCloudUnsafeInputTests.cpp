// What other computers (or anyone who can write the shared root) put there never leads a computer
// outside the root, and a root others may write is not used at all.

#include <fstream>
#include <set>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "CloudComputer.hpp"
#include "FileMode.hpp"
#include "KelvoCore/Support/UUID.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo::testing {
namespace {

// Folders are listed as well as files, but not their contents, so comparing two of these sets
// shows entries that appeared or vanished and not files that were rewritten.
std::set<std::string> everythingBelow(const std::filesystem::path& folder) {
    std::set<std::string> paths;
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) paths.insert(item.path().string());
    return paths;
}

// A full set of event fields, with explicit nulls for the empty ones, so that a line built from it
// differs from a good one just in the part its test spoils. The icon is a parameter because one
// line puts an asset reference there.
json::Value eventFields(const std::string& id, const json::Value& icon) {
    return {{"id", id}, {"name", "外来"}, {"calendarKindRaw", "solar"}, {"targetDate", 0.0}, {"lunarMonth", nullptr},
            {"lunarDay", nullptr}, {"isLeapMonth", nullptr}, {"recurrenceRaw", "none"}, {"startDate", nullptr},
            {"reminderEnabled", false}, {"reminderHour", 9}, {"reminderMinute", 0}, {"reminderAdvanceDays", 0},
            {"note", ""}, {"iconFile", nullptr}, {"iconImageData", icon}, {"dateTimeZoneID", nullptr},
            {"presetIconRaw", nullptr}, {"displayUnitRaw", "day"}, {"displayStyleRaw", "text"}, {"createdAt", 0.0},
            {"deletedAt", nullptr}};
}

TEST(FolderCloudUnsafeInput, entriesNamingPathsOrForeignTypesAreSkippedWithAnImportError) {
    TemporaryFolder folder;
    const std::filesystem::path root = folder.path() / "root";
    CloudComputer computer(folder.path() / "computer", root);
    ASSERT_EQ(computer.cloud({"signin", "alice"}), 0);
    computer.start();
    computer.notices(100);

    const std::filesystem::path database = root / "accounts/alice/containers/iCloud.com.kelvo.app/Production";
    // A random UUID makes this a plausible folder of another computer. The folder name is well
    // formed, so what gets refused is the lines inside it.
    const std::filesystem::path log = database / "devices" / UUID::random().uuidString() / "changes.log";
    std::filesystem::create_directories(log.parent_path());
    const std::string good = UUID::random().uuidString();
    // The first three lines each spoil one thing: the type, the record name, then the asset
    // reference. The good line has the highest seq and comes last, so an import that gave up at
    // the first bad line would lose it and fail the row check.
    const std::vector<json::Value> lines{
        {{"seq", 1}, {"time", 1.0}, {"type", "../x"}, {"record", UUID::random().uuidString()}, {"op", "save"},
         {"fields", eventFields(UUID::random().uuidString(), nullptr)}},
        {{"seq", 2}, {"time", 2.0}, {"type", "Event"}, {"record", ".."}, {"op", "save"},
         {"fields", eventFields(UUID::random().uuidString(), nullptr)}},
        {{"seq", 3}, {"time", 3.0}, {"type", "Event"}, {"record", UUID::random().uuidString()}, {"op", "save"},
         {"fields", eventFields(UUID::random().uuidString(), {{"$asset", "../../../../../x"}})}},
        {{"seq", 4}, {"time", 4.0}, {"type", "Event"}, {"record", good}, {"op", "save"},
         {"fields", eventFields(UUID::random().uuidString(), nullptr)}},
    };
    {
        // The stream lives in its own block so that it is flushed and closed before the import
        // reads the log.
        std::ofstream out(log);
        for (const auto& line : lines) out << json::writeCompact(line) << "\n";
    }
    // Taken after the log is written and before the import, so any difference found later comes
    // from what the computer did in between.
    std::set<std::string> outside = everythingBelow(folder.path());
    // The shared root and the computer's own folder may change during an import, so both are left
    // out and the set keeps what lies beside them.
    std::erase_if(outside, [&](const std::string& path) {
        return path.starts_with(root.string()) || path.starts_with((folder.path() / "computer").string());
    });

    computer.send({{"cmd", "import"}});
    const auto imports = endedExchanges(computer.notices(), "import");
    ASSERT_FALSE(imports.empty());
    // The last ended import is the one judged, in case the list holds earlier ones. It must report
    // failure even though the good line went in: bad entries are skipped but not hidden.
    EXPECT_EQ(imports.back()["succeeded"], false);
    EXPECT_EQ(imports.back()["code"], 2);
    const json::Value rows = computer.send({{"cmd", "dump"}});
    // An ASSERT, because the next line indexes the first row.
    ASSERT_EQ(rows["Event"].size(), 1u);  // only the good line
    EXPECT_EQ(rows["Event"][0]["name"], "外来");

    std::set<std::string> after = everythingBelow(folder.path());
    // The same filter as before the import; without it the two sets would differ by the computer's
    // ordinary files.
    std::erase_if(after, [&](const std::string& path) {
        return path.starts_with(root.string()) || path.starts_with((folder.path() / "computer").string());
    });
    EXPECT_EQ(after, outside);
    // A folder named "../x" taken one level below the database would end up here, which is inside
    // the root and so invisible to the comparison above.
    EXPECT_FALSE(std::filesystem::exists(database / "x"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "x"));
}

TEST(FolderCloudUnsafeInput, aRootOthersMayWriteIsRefused) {
    TemporaryFolder folder;
    const std::filesystem::path root = folder.path() / "root";
    // The root is made before the computer exists, so that its mode is already open to others when
    // the computer first looks at it.
    std::filesystem::create_directories(root);
    // Set with chmod because the mode given to a newly created folder is narrowed by the umask,
    // which could remove the write bits this test depends on.
    ASSERT_EQ(::chmod(root.c_str(), 0777), 0);
    CloudComputer computer(folder.path() / "computer", root);
    // Signing in still succeeds, so the refusal has to show up in the account status and the setup
    // instead.
    ASSERT_EQ(computer.cloud({"signin", "alice"}), 0);
    computer.start();

    EXPECT_EQ(computer.send({{"cmd", "account"}})["status"], 0);  // couldNotDetermine
    // Gives the computer something to send. Without a pending day, the missing accounts folder
    // below would prove little.
    computer.send({{"cmd", "addDay"}, {"name", "不该出去"}});
    computer.exchange();
    const json::Value notices = computer.notices();
    const auto setups = endedExchanges(notices, "setup");
    // Exactly one setup has ended, and it failed, even after an explicit exchange.
    ASSERT_EQ(setups.size(), 1u);
    EXPECT_EQ(setups[0]["succeeded"], false);
    EXPECT_FALSE(std::filesystem::exists(root / "accounts"));
    // The mode is as it was: the computer declines the root and does not tighten its permissions
    // to make it usable.
    EXPECT_EQ(fileMode(root), 0777u);
}

}  // namespace
}  // namespace kelvo::testing
