// What a file-sync service does to the files between roots, and what the computer reading them must
// survive: an image that arrives after the log line naming it, a region of a log that reads as zeros
// for a moment, a file replaced by deleting it and renaming the new copy in. What cannot be read yet
// waits; it is never passed over for good, and a file briefly gone is no change. Also clocks that
// disagree and a home folder copied to a second computer.

#include <functional>
#include <fstream>

#include <gtest/gtest.h>

#include "CloudComputer.hpp"
#include "SharedRoot.hpp"
#include "SyncServiceStandIn.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo::testing {
namespace {

namespace fs = std::filesystem;

const fs::path database = "accounts/alice/containers/iCloud.com.kelvo.app/Production";

std::string deviceOf(const CloudComputer& computer) {
    std::string id = SyncServiceStandIn::read(computer.configFolder() / "device-id");
    while (!id.empty() && id.back() == '\n') id.pop_back();
    return id;
}

// Copies the files of `from` below `folder` that `wanted` picks into `to`, through `change`.
void carry(const fs::path& from, const fs::path& to, const std::function<bool(const fs::path&)>& wanted,
           const std::function<std::string(std::string)>& change = {}) {
    for (const auto& item : fs::recursive_directory_iterator(from)) {
        if (!item.is_regular_file()) continue;
        const fs::path relative = item.path().lexically_relative(from);
        if (!wanted(relative)) continue;
        std::string bytes = SyncServiceStandIn::read(item.path());
        if (change) bytes = change(std::move(bytes));
        fs::create_directories((to / relative).parent_path());
        std::ofstream(to / relative, std::ios::binary | std::ios::trunc) << bytes;
    }
}

bool isLog(const fs::path& relative) { return relative.filename() == "changes.log"; }
bool everything(const fs::path&) { return true; }

// A log as a sync service may show it while it fills a region in: the line of that number (from 1)
// all zeros, the lines around it whole.
std::function<std::string(std::string)> zeroLine(std::size_t number) {
    return [number](std::string log) {
        std::size_t start = 0;
        for (std::size_t line = 1; line < number; ++line) start = log.find('\n', start) + 1;
        const std::size_t end = log.find('\n', start);
        for (std::size_t index = start; index < end; ++index) log[index] = '\0';
        return log;
    };
}

json::Value lastImport(CloudComputer& computer) {
    json::Value found;
    for (const auto& notice : computer.notices()) {
        if (notice["notice"] == "exchange" && notice["type"] == "import" && notice["ended"] == true) found = notice;
    }
    return found;
}

struct TwoComputers {
    TemporaryFolder folder;
    fs::path rootA = folder.path() / "rootA";
    fs::path rootB = folder.path() / "rootB";
    CloudComputer a{folder.path() / "homeA", rootA};
    CloudComputer b{folder.path() / "homeB", rootB};

    TwoComputers() {
        for (CloudComputer* computer : {&a, &b}) {
            if (computer->cloud({"signin", "alice"}) != 0) throw std::runtime_error("sign-in failed");
            computer->start();
        }
    }
    // A's files as they stand in B's root.
    void carryFromA(const std::function<bool(const fs::path&)>& wanted,
                    const std::function<std::string(std::string)>& change = {}) {
        carry(rootA / database, rootB / database, [&](const fs::path& relative) {
            return relative.begin()->string() != "devices" || *std::next(relative.begin()) == deviceOf(a) ? wanted(relative) : false;
        }, change);
    }
};

TEST(LateFiles, aLineThatCannotBeReadYetWaitsAndArrivesWhole) {
    struct Row {
        const char* fault;
        // A's saves, each exported as its own batch.
        std::vector<json::Value> saves;
        // What reaches B's root first.
        std::function<bool(const fs::path&)> early;
        std::function<std::string(std::string)> change;
        std::size_t daysSeenEarly;
    };
    const std::vector<Row> rows{
        {"an image that arrives after the line naming it",
         {{{"cmd", "addDay"}, {"name", "春节"}, {"imageBytes", 20'000}, {"seed", 3}}}, isLog, {}, 0},
        // Each save writes a day and its revision: the zeros cut the second save in half, which
        // waits whole, and hold the third.
        {"a region of the log that reads as zeros for a moment",
         {{{"cmd", "addDay"}, {"name", "一"}}, {{"cmd", "addDay"}, {"name", "二"}}, {{"cmd", "addDay"}, {"name", "三"}}},
         everything, zeroLine(4), 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fault);
        TwoComputers computers;
        for (const json::Value& save : row.saves) {
            computers.a.send(save);
            computers.a.send({{"cmd", "export"}});
        }
        computers.carryFromA(row.early, row.change);
        computers.b.send({{"cmd", "import"}});
        const json::Value waited = lastImport(computers.b);
        EXPECT_EQ(waited["succeeded"], true);
        EXPECT_GE(waited.value("waiting", 0), 1) << "the status says that something waits";
        EXPECT_EQ(computers.b.send({{"cmd", "dump"}})["Event"].size(), row.daysSeenEarly);

        computers.carryFromA(everything);
        computers.b.send({{"cmd", "import"}});
        EXPECT_FALSE(lastImport(computers.b).contains("waiting"));
        EXPECT_EQ(computers.b.send({{"cmd", "dump"}}), computers.a.send({{"cmd", "dump"}}));
    }
}

std::vector<json::Value> keyValueChanges(CloudComputer& computer) {
    std::vector<json::Value> changes;
    for (const auto& notice : computer.notices()) {
        if (notice["notice"] == "keyValueChange") changes.push_back(notice);
    }
    return changes;
}

TEST(LateFiles, aComputersKeyValueFileGoneForAMomentChangesNothing) {
    SharedRoot computers;
    CloudComputer& a = computers.a;
    CloudComputer& b = computers.b;
    const fs::path& root = computers.root;
    const TemporaryFolder& folder = computers.folder;
    // B's own earlier pick lies under A's later one.
    b.send({{"cmd", "kvsSet"}, {"key", "sortMode"}, {"value", "name"}});
    b.send({{"cmd", "kvsSync"}});
    a.send({{"cmd", "kvsSet"}, {"key", "sortMode"}, {"value", "date"}});
    a.send({{"cmd", "kvsSync"}});
    b.send({{"cmd", "kvsSync"}});
    ASSERT_EQ(b.send({{"cmd", "kvsDump"}}), json::Value({{"sortMode", "date"}}));
    keyValueChanges(b);

    const fs::path file = root / "accounts/alice/kvs" / (deviceOf(a) + ".json");
    const fs::path aside = folder.path() / "carried.json";
    fs::rename(file, aside);
    b.send({{"cmd", "kvsSync"}});
    EXPECT_EQ(b.send({{"cmd", "kvsDump"}}), json::Value({{"sortMode", "date"}})) << "while the file is gone";
    fs::rename(aside, file);
    b.send({{"cmd", "kvsSync"}});
    EXPECT_EQ(b.send({{"cmd", "kvsDump"}}), json::Value({{"sortMode", "date"}}));
    EXPECT_TRUE(keyValueChanges(b).empty()) << "nothing was announced as changed";
}

// A change made after seeing another is the later one, though this computer's clock is an hour behind.
TEST(ClockSkew, aChangeMadeAfterSeeingAnotherWinsWhateverTheClocksSay) {
    SharedRoot computers;
    CloudComputer& behind = computers.a;
    CloudComputer& right = computers.b;
    behind.send({{"cmd", "clockOffset"}, {"seconds", -3600}});

    // A preference.
    right.send({{"cmd", "kvsSet"}, {"key", "sortMode"}, {"value", "name"}});
    right.send({{"cmd", "kvsSync"}});
    behind.send({{"cmd", "kvsSync"}});
    ASSERT_EQ(behind.send({{"cmd", "kvsDump"}}), json::Value({{"sortMode", "name"}}));
    behind.send({{"cmd", "kvsSet"}, {"key", "sortMode"}, {"value", "date"}});
    behind.send({{"cmd", "kvsSync"}});
    right.send({{"cmd", "kvsSync"}});
    behind.send({{"cmd", "kvsSync"}});
    EXPECT_EQ(right.send({{"cmd", "kvsDump"}}), json::Value({{"sortMode", "date"}}));
    EXPECT_EQ(behind.send({{"cmd", "kvsDump"}}), json::Value({{"sortMode", "date"}}));

    // A day.
    const std::string day = right.send({{"cmd", "addDay"}, {"name", "春节"}})["id"];
    right.exchange();
    behind.exchange();
    behind.send({{"cmd", "renameDay"}, {"id", day}, {"name", "新春"}});
    behind.exchange();
    right.exchange();
    behind.exchange();
    const json::Value days = right.send({{"cmd", "dump"}})["Event"];
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days[0]["name"], "新春");
    EXPECT_EQ(behind.send({{"cmd", "dump"}}), right.send({{"cmd", "dump"}}));
}

// A home folder copied to a second computer (a restored backup, a cloned machine) brings the first
// one's device id along; the two would append to one log, and neither would read the other's lines.
TEST(ClonedComputer, aComputerThatFindsItsLogWrittenByAnotherMovesToANewIDAndKeepsEverything) {
    // Whether the copy starts before the first computer writes again or after: then it takes those
    // lines for its own, and only a later write of either shows the two apart.
    for (const bool copyStartsFirst : {true, false}) {
        SCOPED_TRACE(copyStartsFirst ? "the copy starts first" : "the first computer writes first");
        TemporaryFolder folder;
        const fs::path root = folder.path() / "root";
        CloudComputer original{folder.path() / "original", root};
        ASSERT_EQ(original.cloud({"signin", "alice"}), 0);
        original.start();
        original.send({{"cmd", "addDay"}, {"name", "春节"}, {"imageBytes", 5'000}, {"seed", 4}});
        original.send({{"cmd", "export"}});
        original.kill();
        fs::copy(folder.path() / "original", folder.path() / "copy", fs::copy_options::recursive);
        CloudComputer copy{folder.path() / "copy", root};
        original.start();
        // The ids are compared before anything could show the two apart: once the first computer has
        // written again, a copy that started first may notice at any import, before it writes itself.
        if (copyStartsFirst) {
            copy.start();
            ASSERT_EQ(deviceOf(copy), deviceOf(original));
        }
        original.send({{"cmd", "addDay"}, {"name", "甲"}});
        original.send({{"cmd", "export"}});
        if (!copyStartsFirst) {
            copy.start();
            ASSERT_EQ(deviceOf(copy), deviceOf(original));
        }
        copy.send({{"cmd", "addDay"}, {"name", "乙"}});
        copy.send({{"cmd", "export"}});

        bool moved = false;
        for (int round = 0; round < 2; ++round) {
            original.exchange();
            copy.exchange();
            for (CloudComputer* computer : {&original, &copy}) {
                for (const auto& notice : computer->notices()) moved = moved || notice.value("newDeviceID", false);
            }
        }
        EXPECT_TRUE(moved) << "the status learns what happened";
        EXPECT_NE(deviceOf(copy), deviceOf(original));
        const json::Value days = original.send({{"cmd", "dump"}});
        EXPECT_EQ(days["Event"].size(), 3u);
        EXPECT_EQ(copy.send({{"cmd", "dump"}}), days);

        // Preferences move with the new id: each computer's own pick reaches the other.
        original.send({{"cmd", "kvsSet"}, {"key", "picked.original"}, {"value", 1}});
        copy.send({{"cmd", "kvsSet"}, {"key", "picked.copy"}, {"value", 2}});
        for (int round = 0; round < 2; ++round) {
            for (CloudComputer* computer : {&original, &copy}) computer->send({{"cmd", "kvsSync"}});
        }
        for (CloudComputer* computer : {&original, &copy}) {
            const json::Value values = computer->send({{"cmd", "kvsDump"}});
            EXPECT_EQ(values.value("picked.original", 0), 1);
            EXPECT_EQ(values.value("picked.copy", 0), 2);
        }
    }
}

}  // namespace
}  // namespace kelvo::testing
