// Three computers whose roots are separate folders, carried into each other by a stand-in for a
// file-sync service: late files, a half-copied log line and a conflict copy included.

#include <array>
#include <fstream>

#include <gtest/gtest.h>

#include "CloudComputer.hpp"
#include "KelvoCore/Support/Base64.hpp"
#include "SyncServiceStandIn.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo::testing {
namespace {

// Trailing newlines are stripped because the id is used as a folder name and compared with path
// parts in ownerOf. A newline left on it would make both uses miss.
std::string deviceOf(const CloudComputer& computer) {
    std::string id = SyncServiceStandIn::read(computer.configFolder() / "device-id");
    while (!id.empty() && id.back() == '\n') id.pop_back();
    return id;
}

// The device whose computer alone may write this file of a root, or "" for write-once assets.
std::string ownerOf(const std::filesystem::path& relative) {
    // Iterating a path yields its components, so a/devices/X/changes.log becomes four parts and
    // the marker folders can be compared as whole names rather than as substrings.
    const std::vector<std::string> parts(relative.begin(), relative.end());
    // The bound leaves out the last component, so parts[index + 1] exists whenever a marker
    // matches. A file that is itself called devices or kvs therefore has no owner.
    for (std::size_t index = 0; index + 1 < parts.size(); ++index) {
        if (parts[index] == "devices") return parts[index + 1];
        // Below kvs the id is the start of a name, so its first 36 characters, the length of a
        // UUID's text, are taken and whatever follows is dropped. A shorter name comes back whole.
        if (parts[index] == "kvs") return parts[index + 1].substr(0, 36);
    }
    return "";
}

// Edits are made on all three computers between incomplete carries, then a few full rounds let
// them settle. The checks at the end are of two kinds: the computers show the same content, and no
// file in a root was written by both its owner and the service.
TEST(FolderCloudSyncService, threeComputersEndAlikeAndNoFileIsWrittenByTwo) {
    TemporaryFolder folder;
    const std::vector<std::filesystem::path> roots{folder.path() / "rootA", folder.path() / "rootB", folder.path() / "rootC"};
    std::array<std::unique_ptr<CloudComputer>, 3> computers;
    for (std::size_t index = 0; index < 3; ++index) {
        computers[index] = std::make_unique<CloudComputer>(folder.path() / ("home" + std::to_string(index)), roots[index]);
        ASSERT_EQ(computers[index]->cloud({"signin", "alice"}), 0);
        computers[index]->start();
    }
    // The names are references to the array's elements, so the array keeps ownership of the
    // computers and the loops over it reach the same objects as a, b and c.
    auto& [a, b, c] = computers;
    SyncServiceStandIn service(roots, 20261216);
    auto everyone = [&](const json::Value& command) {
        for (auto& computer : computers) computer->send(command);
    };

    // The answer's id is kept because A renames this day later, after the others have had a chance
    // to import it.
    const std::string shared = a->send({{"cmd", "addDay"}, {"name", "春节"}, {"imageBytes", 40'000}, {"seed", 1}})["id"];
    a->send({{"cmd", "addDay"}, {"name", "纪念日"}});
    const std::string fromB = b->send({{"cmd", "addDay"}, {"name", "出差"}, {"imageBytes", 10'000}, {"seed", 2}})["id"];
    c->send({{"cmd", "addDay"}, {"name", "考试"}});
    // Each computer sets a different key, so the final view can hold all three values only if the
    // key-value files of all three were merged.
    a->send({{"cmd", "kvsSet"}, {"key", "sortMode"}, {"value", "date"}});
    b->send({{"cmd", "kvsSet"}, {"key", "themeId"}, {"value", "ocean"}});
    c->send({{"cmd", "kvsSet"}, {"key", "timeZoneIdentifier"}, {"value", "Asia/Shanghai"}});
    // Both steps come before the first carry, so that there are key-value files and logs for the
    // service to move.
    everyone({{"cmd", "kvsSync"}});
    everyone({{"cmd", "export"}});

    service.carry(0.5, true);
    everyone({{"cmd", "import"}});
    everyone({{"cmd", "kvsSync"}});

    // A sync service's conflict copy beside a log is no computer's file.
    const auto database = std::filesystem::path("accounts/alice/containers/iCloud.com.kelvo.app/Production");
    // The copy goes into C's root but into A's device folder, next to A's own log. Its name also
    // starts with "changes" and ends in ".log", so a reader that picked logs by extension would
    // take it.
    const auto conflict = roots[2] / database / "devices" / deviceOf(*a) / "changes.sync-conflict-20261216-101010.log";
    std::filesystem::create_directories(conflict.parent_path());
    // The line is well-formed JSON with a very late time, so it is not passed over merely for
    // being broken. The stream is a temporary, so the file is closed before the next carry.
    std::ofstream(conflict) << "{\"seq\":1,\"time\":9e9,\"type\":\"Event\",\"record\":\"..\",\"op\":\"delete\"}\n";

    service.carry(0.7);
    everyone({{"cmd", "import"}});
    // B deletes, C sets a key that A set first, and A renames. These changes start from different
    // computers and then travel by an incomplete carry, so they arrive in different orders.
    b->send({{"cmd", "deleteDay"}, {"id", fromB}});
    c->send({{"cmd", "kvsSet"}, {"key", "sortMode"}, {"value", "name"}});
    a->send({{"cmd", "renameDay"}, {"id", shared}, {"name", "新春"}});
    everyone({{"cmd", "kvsSync"}});
    everyone({{"cmd", "export"}});
    service.carry(0.3);
    everyone({{"cmd", "import"}});

    // Exports and key-value writes made in one round reach the other roots with the carry that
    // opens the next, so one round would not be enough for everyone to see everything.
    for (int round = 0; round < 3; ++round) {
        service.carry(1.0);
        everyone({{"cmd", "export"}});
        everyone({{"cmd", "import"}});
        everyone({{"cmd", "kvsSync"}});
    }

    const json::Value rows = a->send({{"cmd", "dump"}});
    EXPECT_EQ(b->send({{"cmd", "dump"}}), rows);
    EXPECT_EQ(c->send({{"cmd", "dump"}}), rows);
    std::vector<std::string> names;
    for (const auto& day : rows["Event"]) names.push_back(day["name"]);
    std::sort(names.begin(), names.end());
    // Four days were added. 春节 was renamed to 新春 and 出差 was deleted, which leaves three. The list
    // is in byte order because the names were sorted just before, so the order of the dump does
    // not matter.
    EXPECT_EQ(names, (std::vector<std::string>{"新春", "纪念日", "考试"}));
    const json::Value view = a->send({{"cmd", "kvsDump"}});
    EXPECT_EQ(b->send({{"cmd", "kvsDump"}}), view);
    EXPECT_EQ(c->send({{"cmd", "kvsDump"}}), view);
    // C's later "name" must win over A's earlier "date" for sortMode, while the two keys set once
    // keep their values.
    EXPECT_EQ(view, json::Value({{"sortMode", "name"}, {"themeId", "ocean"}, {"timeZoneIdentifier", "Asia/Shanghai"}}));

    // Every file of another computer in a root holds exactly what the service last carried there.
    for (std::size_t index = 0; index < 3; ++index) {
        const std::string own = deviceOf(*computers[index]);
        for (const auto& item : std::filesystem::recursive_directory_iterator(roots[index])) {
            // The conflict copy is the service's own file, carried like any other.
            if (!item.is_regular_file() || item.path().filename() == conflict.filename()) continue;
            const auto relative = item.path().lexically_relative(roots[index]);
            const std::string owner = ownerOf(relative);
            const std::string* carried = service.lastWrite(index, relative.string());
            // A null result means the service never wrote this computer's own file in its own
            // root, so the computer was its sole writer.
            if (owner == own) {
                EXPECT_EQ(carried, nullptr) << relative;
            } else if (!owner.empty()) {
                // This has to be an ASSERT, since the next line dereferences the pointer. Files
                // without an owner fall through both branches unchecked.
                ASSERT_NE(carried, nullptr) << relative;
                EXPECT_EQ(*carried, SyncServiceStandIn::read(item.path())) << relative;
            }
        }
    }
}

}  // namespace
}  // namespace kelvo::testing
