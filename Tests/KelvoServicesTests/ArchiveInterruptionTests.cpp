/*
 * Checks that a process killed while it writes an archive or moves a store leaves nothing half
 * made under a final name. The work runs in a separate process, driven by lines of JSON over its
 * standard input and output, so that SIGKILL can hit it without ending the test. A helper times
 * one undisturbed run, then repeats the command with a kill at a random moment; the tests supply
 * the command and the check of what is left on disk.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include <QProcess>
#include <QProcessEnvironment>

#include "Kelvo/Services/Account/SyncArchive.hpp"
#include "KelvoCore/Support/Json.hpp"
#include "SyncArchiveTestSupport.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

namespace fs = std::filesystem;
using namespace kelvo::testing;
using Clock = std::chrono::steady_clock;

// kelvo-sync-peer with its own home in the test's folder, stopped with SIGKILL when asked.
class Peer {
public:
    // The environment has to be set before the start, when the child receives it. Home, XDG
    // folders and cloud root all lie under `home`, so peers started one after another with the
    // same `home` find the data of the earlier ones.
    explicit Peer(const fs::path& home) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", QString::fromStdString(home.string()));
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString((home / ".config").string()));
        environment.insert("XDG_DATA_HOME", QString::fromStdString((home / ".local/share").string()));
        environment.insert("KELVO_CLOUD_ROOT", QString::fromStdString((home / "cloud").string()));
        process_.setProcessEnvironment(environment);
        // Standard output is kept for answers; errors go straight to the test's own error stream
        // and cannot mix with the JSON.
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(KELVO_SYNC_PEER, {});
        if (!process_.waitForStarted(30'000)) throw std::runtime_error("kelvo-sync-peer did not start");
    }
    ~Peer() {
        process_.kill();
        process_.waitForFinished(30'000);
    }

    // Does not wait for an answer, which lets the caller kill the peer while it is still busy. The
    // newline ends the command.
    void post(const json::Value& command) {
        process_.write((json::writeCompact(command) + "\n").c_str());
        process_.waitForBytesWritten(30'000);
    }
    // Takes the first full line as the answer, so it relies on one line per command and on no
    // earlier `post` still being unanswered. The two minutes apply to each wait for output, not to
    // the whole command.
    json::Value send(const json::Value& command) {
        post(command);
        while (!process_.canReadLine()) {
            if (!process_.waitForReadyRead(120'000)) throw std::runtime_error("kelvo-sync-peer gave no answer");
        }
        return json::parse(process_.readLine().toStdString());
    }
    void killNow() {
        process_.kill();
        process_.waitForFinished(30'000);
    }

private:
    QProcess process_;
};

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    // A kill can come before the folder is made, so a missing one counts as empty; the iterator
    // would throw on it.
    if (!fs::exists(folder)) return names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names;
}

// Runs `command` once to learn how long it takes, then starts it again and again and kills the
// peer at random moments inside that span, handing each stopped run to `check`.
void interruptAtRandom(const fs::path& home, const std::function<json::Value(int run)>& command,
                       const std::function<void(int run)>& check) {
    Clock::duration whole{};
    {
        Peer peer(home);
        // The answer to this short command shows that the peer is up, which keeps its start-up
        // time out of the measured span.
        peer.send({{"cmd", "wait"}, {"ms", 1}});
        const auto start = Clock::now();
        const json::Value answer = peer.send(command(0));
        whole = Clock::now() - start;
        ASSERT_FALSE(answer.contains("error")) << answer.dump();
    }
    // The seed is fixed, but the moments still differ between test runs because their range is the
    // measured duration.
    std::mt19937 random(20'240'101);
    std::uniform_int_distribution<long long> moment(0, std::chrono::duration_cast<std::chrono::microseconds>(whole).count());
    // Run 0 was the undisturbed one, so the killed runs count from 1.
    for (int run = 1; run <= 8; ++run) {
        SCOPED_TRACE(run);
        {
            Peer peer(home);
            peer.send({{"cmd", "wait"}, {"ms", 1}});
            peer.post(command(run));
            std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
            peer.killNow();
        }
        check(run);
    }
}

TEST(ArchiveInterruption, AKilledWriteLeavesNoArchiveFolderThatIsNotWhole) {
    const TemporaryFolder temporary;
    const fs::path home = temporary.file("home");
    const fs::path target = temporary.file("archives");
    {
        Peer peer(home);
        const json::Value added = peer.send({{"cmd", "addDays"}, {"count", 3000}, {"perSave", 500}});
        ASSERT_FALSE(added.contains("error")) << added.dump();
    }
    interruptAtRandom(
        home, [&](int) { return json::Value{{"cmd", "writeArchive"}, {"to", target.string()}, {"now", 800'000'000.0}}; },
        [&](int) {
            for (const std::string& name : namesIn(target)) {
                // A kill may leave unfinished work behind, but only under this temporary prefix.
                if (name.starts_with(".archive-")) continue;
                ASSERT_TRUE(name.starts_with("SyncQuarantine-")) << name;
                // Named only when complete: it reads whole.
                EXPECT_EQ(namesIn(target / name), std::vector<std::string>{"archive.json"});
                EXPECT_EQ(SyncArchive::decode(readFile(target / name / "archive.json")).events.size(), 3000u);
            }
        });
}

TEST(ArchiveInterruption, AKilledMoveLeavesTheLegacyStoreAndNoHalfStoreFolder) {
    const TemporaryFolder temporary;
    const fs::path legacy = temporary.file("legacy/default.store");
    fs::create_directories(legacy.parent_path());
    {
        ModelContainer container(KelvoSchemaV8(), std::nullopt, ModelConfiguration::file(legacy));
        ModelContext& context = container.mainContext();
        for (int index = 0; index < 1500; ++index) {
            Event event = day(UUID::random());
            // One day in ten carries an icon of 20,000 bytes: 150 icons, 3 MB in all, for the move
            // to copy besides the rows.
            if (index % 10 == 0) event.setIconImageData(patternBytes(20'000, static_cast<unsigned>(index)));
            insertDay(context, event);
            insertRevision(context, revisionOf(payloadOf(event), Date(index)));
        }
        context.save();
    }
    // Taken after the container's scope has ended, so the digest covers the store as it was left.
    const std::string before = fileDigest(legacy);
    // Runs move into folders of their own, store-0 for the timed run and store-1 to store-8 for
    // the killed ones, so an earlier result cannot hide a later failure.
    const fs::path account = temporary.file("account");
    interruptAtRandom(
        temporary.file("home"),
        [&](int run) {
            return json::Value{{"cmd", "moveLegacyStore"},
                               {"from", legacy.string()},
                               {"to", (account / ("store-" + std::to_string(run)) / "default.store").string()}};
        },
        [&](int run) {
            EXPECT_EQ(fileDigest(legacy), before);
            const fs::path store = account / ("store-" + std::to_string(run)) / "default.store";
            if (!fs::exists(store.parent_path())) {
                // Nothing half made: the next move succeeds.
                ArchiveNeighbours neighbours;
                SyncArchive::migrateClosedLegacyStore(legacy, store, neighbours.environment());
            }
            ModelContainer moved(KelvoSchemaV8(), std::nullopt, ModelConfiguration::file(store, true));
            // Holds on both paths: the folder was there after the kill, or the move was just made
            // again. Either way the full 1500 days and revisions must be present.
            EXPECT_EQ(moved.mainContext().fetchCount(EventEntity::all()), 1500);
            EXPECT_EQ(moved.mainContext().fetchCount(EventRevisionEntity::all()), 1500);
        });
}

}  // namespace
}  // namespace kelvo
