// A file-sync service that carries links can deliver one anywhere below the shared root. No
// computer follows one: nothing is written or read outside the root through it, and the sync
// status names the link that was refused.

#include <functional>
#include <map>

#include <gtest/gtest.h>

#include "CloudComputer.hpp"
#include "KelvoCore/Support/Digest.hpp"
#include "SharedRoot.hpp"
#include "SyncServiceStandIn.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo::testing {
namespace {

namespace fs = std::filesystem;

const fs::path database = "accounts/alice/containers/iCloud.com.kelvo.app/Production";
const std::string refusal = "云文件夹中有指向别处的链接，已拒绝：";

// Every entry below `folder`, files with the digest of their bytes.
std::map<std::string, std::string> everythingBelow(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        const std::string name = item.path().lexically_relative(folder).string();
        entries[name] = item.is_regular_file() ? sha256Hex(SyncServiceStandIn::read(item.path())) : "(folder)";
    }
    return entries;
}

json::Value lastEnded(CloudComputer& computer, const std::string& type) {
    const auto ended = endedExchanges(computer.notices(), type);
    return ended.empty() ? json::Value() : ended.back();
}

// Two computers on one root, and a folder beside the root that links may point into.
struct LinkedRoot : SharedRoot {
    fs::path outside = folder.path() / "outside";

    LinkedRoot() {
        for (CloudComputer* computer : {&a, &b}) computer->notices();  // each has made its device id
        fs::create_directories(outside);
    }

    // Makes `place` (below the root) a link to `target` below the outside folder. What stood at the
    // place moves to the target, as a service that turned it into a link would leave it; a folder
    // place with nothing there gets an empty target, a file place a dangling link.
    fs::path link(const fs::path& place, const std::string& target, bool isFolder) {
        const fs::path at = root / place;
        const fs::path to = outside / target;
        fs::create_directories(at.parent_path());
        if (fs::exists(fs::symlink_status(at))) fs::rename(at, to);
        else if (isFolder) fs::create_directories(to);
        if (isFolder) fs::create_directory_symlink(to, at);
        else fs::create_symlink(to, at);
        return at;
    }
    // Puts back what a link stood for, as the service may do later.
    void unlink(const fs::path& at) {
        const fs::path target = fs::read_symlink(at);
        fs::remove(at);
        fs::rename(target, at);
    }

    // A's files below the root; the one image below the root.
    fs::path deviceFolder() const { return database / "devices" / a.deviceID(); }
    fs::path keyValueFile() const { return fs::path("accounts/alice/kvs") / (a.deviceID() + ".json"); }
    fs::path asset() const {
        for (const auto& item : fs::directory_iterator(root / database / "assets")) {
            return item.path().lexically_relative(root);
        }
        return {};
    }
};

TEST(FolderCloudLinks, aComputerWritesNothingThroughALinkAtItsOwnFilesAndSaysWhichItRefused) {
    struct Row {
        const char* place;
        // Before the link is made (A's first changes), and the place that becomes a link.
        std::function<void(LinkedRoot&)> before;
        std::function<fs::path(LinkedRoot&)> link;
        bool isKeyValue;
    };
    const std::vector<Row> rows{
        {"the account folder", {}, [](LinkedRoot& r) { return r.link("accounts/alice", "account", true); }, false},
        {"this computer's device folder", {},
         [](LinkedRoot& r) { return r.link(r.deviceFolder(), "device", true); }, false},
        {"this computer's log", {},
         [](LinkedRoot& r) { return r.link(r.deviceFolder() / "changes.log", "changes.log", false); }, false},
        {"an image",
         [](LinkedRoot& r) {
             r.a.send({{"cmd", "addDay"}, {"name", "有图"}, {"imageBytes", 2000}, {"seed", 5}});
             r.a.send({{"cmd", "export"}});
         },
         [](LinkedRoot& r) { return r.link(r.asset(), "asset", false); }, false},
        {"this computer's key-value file", {},
         [](LinkedRoot& r) { return r.link(r.keyValueFile(), "kvs.json", false); }, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.place);
        LinkedRoot r;
        if (row.before) row.before(r);
        const fs::path link = row.link(r);
        const auto outsideBefore = everythingBelow(r.outside);

        r.a.send({{"cmd", "addDay"}, {"name", "不该出去"}, {"imageBytes", 2000}, {"seed", 5}});
        r.a.send({{"cmd", "kvsSet"}, {"key", "sortMode"}, {"value", "name"}});
        r.a.send({{"cmd", "export"}});
        const json::Value keyValues = r.a.send({{"cmd", "kvsSync"}});
        const json::Value exported = lastEnded(r.a, "export");
        r.b.exchange();
        r.b.send({{"cmd", "kvsSync"}});
        r.a.send({{"cmd", "import"}});

        EXPECT_EQ(everythingBelow(r.outside), outsideBefore) << "nothing was written outside the root";
        if (row.isKeyValue) {
            EXPECT_EQ(keyValues["ok"], false);
            EXPECT_EQ(keyValues["reason"], refusal + link.string());
        } else {
            EXPECT_EQ(exported["succeeded"], false);
            EXPECT_EQ(exported["reason"], refusal + link.string());
        }
    }
}

// What waits behind a link is read once the file itself is there.
TEST(FolderCloudLinks, aComputerReadsNothingThroughALinkAtAnotherComputersFilesAndSaysWhichItRefused) {
    struct Row {
        const char* place;
        std::function<fs::path(LinkedRoot&)> link;
    };
    const std::vector<Row> rows{
        {"its device folder", [](LinkedRoot& r) { return r.link(r.deviceFolder(), "device", true); }},
        {"its log", [](LinkedRoot& r) { return r.link(r.deviceFolder() / "changes.log", "changes.log", false); }},
        {"an image", [](LinkedRoot& r) { return r.link(r.asset(), "asset", false); }},
        {"its key-value file", [](LinkedRoot& r) { return r.link(r.keyValueFile(), "kvs.json", false); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.place);
        LinkedRoot r;
        r.a.send({{"cmd", "addDay"}, {"name", "外面的"}, {"imageBytes", 2000}, {"seed", 5}});
        r.a.send({{"cmd", "kvsSet"}, {"key", "sortMode"}, {"value", "name"}});
        r.a.send({{"cmd", "export"}});
        r.a.send({{"cmd", "kvsSync"}});
        const fs::path link = row.link(r);

        r.b.send({{"cmd", "import"}});
        const json::Value keyValues = r.b.send({{"cmd", "kvsSync"}});
        const json::Value imported = lastEnded(r.b, "import");

        const bool isKeyValue = link.parent_path().filename() == "kvs";
        if (isKeyValue) {
            EXPECT_EQ(r.b.send({{"cmd", "kvsDump"}}), json::Value::object()) << "the linked file was not read";
            EXPECT_EQ(keyValues["reason"], refusal + link.string());
        } else {
            EXPECT_TRUE(r.b.send({{"cmd", "dump"}})["Event"].empty()) << "the linked file was not read";
            EXPECT_EQ(imported["succeeded"], false);
            EXPECT_EQ(imported["reason"], refusal + link.string());
        }

        r.unlink(link);
        r.b.send({{"cmd", "import"}});
        r.b.send({{"cmd", "kvsSync"}});
        EXPECT_EQ(r.b.send({{"cmd", "dump"}})["Event"].size(), 1u);
        EXPECT_EQ(r.b.send({{"cmd", "kvsDump"}}), json::Value({{"sortMode", "name"}}));
    }
}

// What the user reads: the sync status names the link, and the exchange goes through once it is gone.
TEST(FolderCloudLinks, theSyncStatusNamesTheLinkUntilItIsGone) {
    TemporaryFolder folder;
    const fs::path root = folder.path() / "root";
    const fs::path elsewhere = folder.path() / "elsewhere";
    CloudComputer computer{folder.path() / "home", root};
    ASSERT_EQ(computer.cloud({"signin", "alice"}), 0);
    computer.start({"--guarded"});
    ASSERT_TRUE(computer.send({{"cmd", "waitStore"}})["synced"]);
    const fs::path account = root / "accounts/alice";
    fs::create_directories(account);
    fs::rename(account, elsewhere);
    fs::create_directory_symlink(elsewhere, account);
    const auto elsewhereBefore = everythingBelow(elsewhere);
    auto statusOnce = [&computer](const std::string& beginning) {
        std::string status;
        for (int attempt = 0; attempt < 100 && !status.starts_with(beginning); ++attempt) {
            computer.send({{"cmd", "wait"}, {"ms", 100}});
            status = computer.send({{"cmd", "syncServices"}})["status"];
        }
        return status;
    };

    computer.send({{"cmd", "save"}, {"name", "出不去"}});
    computer.send({{"cmd", "export"}});
    EXPECT_EQ(statusOnce("云端交换未完成"), "云端交换未完成：" + refusal + account.string());
    EXPECT_EQ(everythingBelow(elsewhere), elsewhereBefore);

    fs::remove(account);
    computer.send({{"cmd", "export"}});
    EXPECT_TRUE(statusOnce("最近与云端交换成功").starts_with("最近与云端交换成功"));
    EXPECT_TRUE(fs::exists(root / database / "devices" / computer.deviceID() / "changes.log"));
}

// The root itself is the user's choice: a root that is a link is followed, once.
TEST(FolderCloudLinks, aRootThatIsALinkIsUsed) {
    TemporaryFolder folder;
    const fs::path real = folder.path() / "real";
    const fs::path root = folder.path() / "root";
    fs::create_directories(real);
    fs::permissions(real, fs::perms::owner_all);
    fs::create_directory_symlink(real, root);
    CloudComputer a{folder.path() / "homeA", root};
    CloudComputer b{folder.path() / "homeB", root};
    for (CloudComputer* computer : {&a, &b}) {
        ASSERT_EQ(computer->cloud({"signin", "alice"}), 0);
        computer->start();
    }
    a.send({{"cmd", "addDay"}, {"name", "春节"}});
    a.exchange();
    b.exchange();
    EXPECT_EQ(lastEnded(a, "export")["succeeded"], true);
    const json::Value days = b.send({{"cmd", "dump"}})["Event"];
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days[0]["name"], "春节");
    EXPECT_TRUE(fs::exists(real / database / "devices" / a.deviceID() / "changes.log"));
}

}  // namespace
}  // namespace kelvo::testing
