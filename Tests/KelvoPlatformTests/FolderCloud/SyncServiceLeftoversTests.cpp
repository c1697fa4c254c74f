// What a file-sync service leaves in a root beside the computers' files, carried by the stand-in:
// conflict copies and half-copied temporary files whose content would delete every day and move
// every seq and time far ahead if it were read, and a computer's key-value file that is gone for a
// round while its new copy waits to be renamed in.

#include <functional>

#include <gtest/gtest.h>

#include "CloudComputer.hpp"
#include "ForgedNewerContent.hpp"
#include "SyncServiceStandIn.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo::testing {
namespace {

namespace fs = std::filesystem;

// Two computers, each with its own root, carried by the stand-in.
struct CarriedComputers {
    explicit CarriedComputers(const QStringList& arguments = {}) {
        for (CloudComputer* computer : {&a, &b}) {
            if (computer->cloud({"signin", "alice"}) != 0) throw std::runtime_error("sign-in failed");
            computer->start(arguments);
        }
    }
    void exchange() {
        for (CloudComputer* computer : {&a, &b}) {
            computer->exchange();
            computer->send({{"cmd", "reconcile"}});
            computer->send({{"cmd", "kvsSync"}});
        }
    }
    // Names of the files in the roots that no computer wrote.
    std::size_t leftovers(const std::function<bool(const std::string&)>& isLeftover) const {
        std::size_t count = 0;
        for (const fs::path& root : {rootA, rootB}) {
            for (const auto& item : fs::recursive_directory_iterator(root)) count += isLeftover(item.path().filename().string());
        }
        return count;
    }

    TemporaryFolder folder;
    fs::path rootA = folder.path() / "rootA";
    fs::path rootB = folder.path() / "rootB";
    CloudComputer a{folder.path() / "homeA", rootA};
    CloudComputer b{folder.path() / "homeB", rootB};
    SyncServiceStandIn service{{rootA, rootB}, 20261219, forgeNewer};
};

TEST(ServiceLeftovers, aConflictCopyOrATemporaryFileBesideAComputersFileIsNoComputersFile) {
    struct Row {
        const char* leftover;
        SyncServiceStandIn::Faults faults;
        std::function<bool(const std::string&)> isLeftover;
    };
    const std::vector<Row> rows{
        {"conflict copies", {.conflictCopy = 1},
         [](const std::string& name) {
             return name.find(".sync-conflict-") != std::string::npos || name.find("(conflicted copy") != std::string::npos;
         }},
        {"temporary files", {.temporary = 1},
         [](const std::string& name) { return name.starts_with("~syncthing~") || name.starts_with(".syncthing."); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.leftover);
        CarriedComputers computers;
        int seed = 0;
        const auto write = [&computers, &seed](const std::string& round) {
            for (CloudComputer* computer : {&computers.a, &computers.b}) {
                computer->send({{"cmd", "saveDay"}, {"name", "日子 " + round}, {"side", 16}, {"seed", ++seed}});
                computer->send({{"cmd", "kvsSet"}, {"key", "sortMode"}, {"value", round}});
            }
            computers.exchange();
        };
        write("一");
        computers.service.settle();
        computers.exchange();

        // Every file replaced in this round gets its leftover, in both roots.
        write("二");
        computers.service.carry(row.faults);
        ASSERT_GT(computers.leftovers(row.isLeftover), 0u);
        computers.exchange();
        // Lines past those the leftovers claim to hold: a computer that took a leftover for a log
        // would pass over them.
        write("三");
        computers.service.settle();
        computers.exchange();
        computers.service.settle();
        computers.exchange();

        const json::Value days = computers.a.send({{"cmd", "dump"}});
        EXPECT_EQ(days["Event"].size(), 6u);
        EXPECT_EQ(computers.b.send({{"cmd", "dump"}}), days);
        EXPECT_EQ(computers.a.send({{"cmd", "conflicts"}}), json::Value::object());
        for (CloudComputer* computer : {&computers.a, &computers.b}) {
            const json::Value values = computer->send({{"cmd", "kvsDump"}});
            EXPECT_TRUE(values["sortMode"] == "三") << values;
            for (const auto& notice : computer->notices()) EXPECT_FALSE(notice.value("newDeviceID", false)) << "a leftover is no clone";
        }
    }
}

// A sync service replaces the other computer's key-value file by deleting it and renaming the new
// copy in a round later. Preference sync must not take the moment it is gone for a change and write
// its own older pick back over the other computer's later one.
TEST(ServiceLeftovers, aKeyValueFileGoneUntilItsCopyIsRenamedInChangesNoPreference) {
    CarriedComputers computers({"--guarded"});
    CloudComputer& a = computers.a;
    CloudComputer& b = computers.b;
    for (CloudComputer* computer : {&a, &b}) ASSERT_TRUE(computer->send({{"cmd", "waitStore"}})["synced"]);
    const auto keyValueFile = [](const CloudComputer& computer, const fs::path& root) {
        std::string device = SyncServiceStandIn::read(computer.configFolder() / "device-id");
        while (!device.empty() && device.back() == '\n') device.pop_back();
        return root / "accounts/alice/kvs" / (device + ".json");
    };
    const fs::path fileOfA = keyValueFile(a, computers.rootA);
    const fs::path fileOfB = keyValueFile(b, computers.rootB);
    // Waits (up to ten seconds) for preference sync to write or take a value.
    const auto waitUntil = [&b](const std::function<bool()>& done) {
        for (int attempt = 0; attempt < 40 && !done(); ++attempt) b.send({{"cmd", "wait"}, {"ms", 250}});
        return done();
    };
    const auto holds = [](const fs::path& file, const std::string& text) {
        return [file, text] { return SyncServiceStandIn::read(file).find(text) != std::string::npos; };
    };
    const auto shows = [&b](const char* key, const char* value) {
        return [&b, key, value] { return b.send({{"cmd", "prefs.state"}})["values"][key] == value; };
    };

    b.send({{"cmd", "prefs.set"}, {"key", "sortMode"}, {"value", "manual"}});
    ASSERT_TRUE(waitUntil(holds(fileOfB, "manual")));
    computers.service.settle();
    a.send({{"cmd", "prefs.set"}, {"key", "sortMode"}, {"value", "daysDesc"}});
    ASSERT_TRUE(waitUntil(holds(fileOfA, "daysDesc")));
    computers.service.settle();
    ASSERT_TRUE(waitUntil(shows("sortMode", "daysDesc")));

    // A picks something else, so its file is replaced in B's root.
    a.send({{"cmd", "prefs.set"}, {"key", "timeZoneIdentifier"}, {"value", "Asia/Shanghai"}});
    ASSERT_TRUE(waitUntil(holds(fileOfA, "Asia/Shanghai")));
    const std::string ownFileOfB = SyncServiceStandIn::read(fileOfB);
    computers.service.carry({.replaceByDeleting = 1});
    ASSERT_FALSE(fs::exists(computers.rootB / fileOfA.lexically_relative(computers.rootA)));
    b.send({{"cmd", "wait"}, {"ms", 1000}});
    EXPECT_EQ(SyncServiceStandIn::read(fileOfB), ownFileOfB) << "B wrote nothing while A's file was gone";
    EXPECT_TRUE(shows("sortMode", "daysDesc")());

    computers.service.carry(SyncServiceStandIn::Faults{});
    EXPECT_TRUE(waitUntil(shows("timeZoneIdentifier", "Asia/Shanghai")));
    EXPECT_TRUE(shows("sortMode", "daysDesc")());
    EXPECT_EQ(SyncServiceStandIn::read(fileOfB), ownFileOfB);
}

}  // namespace
}  // namespace kelvo::testing
