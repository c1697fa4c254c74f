// A computer killed (SIGKILL) at random moments while it saves and exports leaves no torn line
// behind its next append, and after a restart both computers hold the same rows.

#include <chrono>
#include <fstream>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "CloudComputer.hpp"
#include "SyncServiceStandIn.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo::testing {
namespace {

struct LogLines {
    std::size_t whole = 0;
    std::size_t unparsable = 0;
    bool endsTorn = false;
};

LogLines linesOf(const std::filesystem::path& log) {
    const std::string bytes = SyncServiceStandIn::read(log);
    LogLines lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) {
            lines.endsTorn = true;
            break;
        }
        try {
            json::parse(std::string_view(bytes).substr(start, end - start));
            ++lines.whole;
        } catch (const std::exception&) {
            ++lines.unparsable;
        }
        start = end + 1;
    }
    return lines;
}

std::filesystem::path ownLog(const std::filesystem::path& root, const CloudComputer& computer) {
    std::string device = SyncServiceStandIn::read(computer.configFolder() / "device-id");
    while (!device.empty() && device.back() == '\n') device.pop_back();
    return root / "accounts/alice/containers/iCloud.com.kelvo.app/Production/devices" / device / "changes.log";
}

TEST(FolderCloudKill, aComputerKilledWhileExportingLosesNoWholeLineAndBothEndAlike) {
    TemporaryFolder folder;
    const std::filesystem::path root = folder.path() / "root";
    CloudComputer killed(folder.path() / "killed", root);
    CloudComputer watcher(folder.path() / "watcher", root);
    ASSERT_EQ(killed.cloud({"signin", "alice"}), 0);
    ASSERT_EQ(watcher.cloud({"signin", "alice"}), 0);
    std::mt19937 random(2000);
    std::uniform_int_distribution<int> moment(0, 600);

    for (int round = 0; round < 10; ++round) {
        killed.start();
        killed.sendWithoutAnswer({{"cmd", "addDays"}, {"count", 200}, {"perSave", 25}});
        killed.sendWithoutAnswer({{"cmd", "export"}});
        std::this_thread::sleep_for(std::chrono::milliseconds(moment(random)));
        killed.kill();
        // Whatever the moment, every whole line parses; only the last may be torn.
        const LogLines lines = linesOf(ownLog(root, killed));
        EXPECT_EQ(lines.unparsable, 0u) << "round " << round;
        // A kill inside the one write of an append is rare; leave its trace by hand when it missed.
        if (!lines.endsTorn && lines.whole > 0) {
            std::ofstream(ownLog(root, killed), std::ios::app) << R"({"seq":999999,"time":1.5,"type":"Ev)";
        }
    }

    killed.start();
    killed.send({{"cmd", "addDay"}, {"name", "最后一个"}});
    killed.send({{"cmd", "export"}});
    const LogLines lines = linesOf(ownLog(root, killed));
    EXPECT_EQ(lines.unparsable, 0u);
    EXPECT_FALSE(lines.endsTorn);
    EXPECT_EQ(killed.send({{"cmd", "outbox"}})["count"], 0);

    watcher.start();
    watcher.send({{"cmd", "import"}});
    const json::Value rows = killed.send({{"cmd", "dump"}});
    EXPECT_GT(rows["Event"].size(), 0u);
    EXPECT_EQ(watcher.send({{"cmd", "dump"}}), rows);
}

}  // namespace
}  // namespace kelvo::testing
