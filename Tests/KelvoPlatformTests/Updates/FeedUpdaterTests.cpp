/*
 * Drives a FeedUpdater through whole update cycles against a loopback server, with an install
 * folder, staging folder and signing key made for each test. A test publishes a signed feed and
 * archive, creates and starts the updater, runs a check until the delegate reports its end, and
 * then usually calls installAtQuit(). Success moves the current link from versions/1 to
 * versions/2; a refusal leaves the link alone and an error with the delegate. The parameterised
 * suites spoil one thing at a time: the download, the archive's entries, the server's speed or the
 * feed.
 */
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "KelvoPlatform/Updates/FeedUpdater.hpp"
#include "TemporaryFolder.hpp"
#include "UpdateTestSupport.hpp"

namespace kelvo {
namespace {

namespace fs = std::filesystem;
using testing::ArchiveEntry;
using Kind = ArchiveEntry::Kind;

// Mirrors what the application keeps of the delegate's calls.
class RecordingDelegate : public UpdaterDelegate {
public:
    void updaterWillInstallUpdate(const UpdateItem&) override { installing = true; }
    void updaterUserMadeChoice(UpdateChoice, const UpdateItem&, const UpdateState&) override {}
    // Records the version and drops the handler passed in; the tests trigger the installation
    // themselves with installAtQuit().
    bool updaterWillInstallUpdateOnQuit(const UpdateItem& item, std::function<void()>) override {
        waitingForQuit = item.version;
        return false;
    }
    // An abort stores its error but doesn't count as a finished cycle, so runCycle() keeps waiting
    // for updaterDidFinishUpdateCycle().
    void updaterDidAbort(const QString& error) override {
        installing = false;
        lastError = error;
    }
    void updaterDidFinishUpdateCycle(const std::optional<QString>& error) override {
        installing = false;
        // Overwrites the last error even with nullopt, so a cycle that ends well clears an error
        // left by an earlier one.
        lastError = error;
        ++finishedCycles;
    }

    bool installing = false;
    std::optional<QString> waitingForQuit;
    std::optional<QString> lastError;
    // A counter rather than a flag, so that runCycle() can tell a new end from an earlier one.
    int finishedCycles = 0;
};

// Answers every offer with `offerAnswer` and every prompt to install with `readyAnswer`.
class ScriptedDriver : public UserDriver {
public:
    void showUpdateFound(const UpdateItem& item, const UpdateState&, ChoiceReply reply) override {
        offered.push_back(item);
        // Replies before returning, so the updater must cope with an answer that arrives while its
        // own call is still running.
        reply(offerAnswer);
    }
    void showDownloadProgress(qint64, qint64) override {}
    void showReadyToInstall(const UpdateItem&, ChoiceReply reply) override { reply(readyAnswer); }
    void showUpdateNotFound() override {}
    void showUpdaterError(const QString&) override {}
    void showUpdateInFocus() override {}
    void dismissUpdateInstallation() override {}

    // With these defaults the update is accepted but not installed at once, which leaves it
    // waiting for the quit.
    UpdateChoice offerAnswer = UpdateChoice::install;
    UpdateChoice readyAnswer = UpdateChoice::dismiss;
    std::vector<UpdateItem> offered;
};

// Has a program, a folder, a file in it and a relative link. There is no entry for lib, so the
// unpacker has to create that folder for the link.
const std::vector<ArchiveEntry> buildTwo = {{"kelvo", Kind::file, "build two", 0755},
                                            {"share", Kind::folder, "", 0755},
                                            {"share/festivals.json", Kind::file, "{\"festivals\":[]}", 0644},
                                            {"lib/festivals", Kind::link, "../share/festivals.json"}};

std::string contents(const fs::path& file) {
    std::ifstream input(file, std::ios::binary);
    std::ostringstream text;
    text << input.rdbuf();
    return text.str();
}

// Every entry below the folder as "f <bytes>", "d" or "l <target>", links not followed.
std::map<std::string, std::string> tree(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    // The tests pass the current link, so it is resolved first; otherwise the names would not be
    // relative to the folder that is walked.
    const fs::path real = fs::canonical(folder);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(real)) {
        const std::string name = entry.path().lexically_relative(real).string();
        // Links are tested first because is_directory() follows them and would report a link to a
        // folder as "d".
        if (entry.is_symlink()) entries[name] = "l " + fs::read_symlink(entry.path()).string();
        else if (entry.is_directory()) entries[name] = "d";
        else entries[name] = "f " + contents(entry.path());
    }
    return entries;
}

// The same listing as an archive should produce it, for comparison with the folder on disk.
// Parents without an entry of their own are added as folders: "lib/festivals" also yields "lib" as
// "d", and itself "l ../share/festivals.json".
std::map<std::string, std::string> tree(const std::vector<ArchiveEntry>& archive) {
    std::map<std::string, std::string> entries;
    for (const ArchiveEntry& entry : archive) {
        for (fs::path parent = fs::path(entry.path).parent_path(); !parent.empty(); parent = parent.parent_path()) {
            entries[parent.string()] = "d";
        }
        entries[entry.path] = entry.kind == Kind::folder ? "d"
                              : entry.kind == Kind::link ? "l " + entry.content
                                                         : "f " + entry.content;
    }
    return entries;
}

// The first arg() call fills %1 to %3 in one pass, then each later call takes the lowest marker
// left, %4 and %5. Values go in unescaped, so they must not contain quotes or backslashes.
std::string itemJson(const QString& version, const QString& build, const QString& url, qint64 length,
                     const std::string& signature) {
    return QStringLiteral(R"({"version":"%1","build":"%2","url":"%3","length":%4,"ed25519":"%5"})")
        .arg(version, build, url)
        .arg(length)
        .arg(QString::fromStdString(signature))
        .toStdString();
}

// The constructor lays out an installed build 1: a program in versions/1 and a current link to
// that folder. Tests then set up the server and limits before makeUpdater(), which replaces any
// updater made earlier.
class FeedUpdaterTest : public ::testing::Test {
protected:
    FeedUpdaterTest() {
        fs::create_directories(root() / "versions/1");
        std::ofstream(root() / "versions/1/kelvo") << "build one";
        // The link is relative, so currentTarget() returns exactly "versions/1", the text the
        // tests compare with.
        fs::create_directory_symlink("versions/1", root() / "current");
    }

    fs::path root() const { return folder.file("install"); }
    fs::path currentTarget() const { return fs::read_symlink(root() / "current"); }

    // Empty arguments stand for a working setup: the key that signs the items, the server's feed
    // and the program inside versions/1. The returned updater isn't started, so a test can change
    // settings before start().
    FeedUpdater& makeUpdater(QString publicKey = {}, std::optional<QUrl> feed = {}, fs::path program = {}) {
        FeedUpdater::Configuration configuration;
        configuration.feedURL = feed.value_or(QUrl(server.url(QStringLiteral("/feed.json"))));
        configuration.publicKey = publicKey.isEmpty() ? QString::fromStdString(key.publicKeyBase64()) : publicKey;
        configuration.runningBuild = QStringLiteral("1");
        configuration.allowsHttp = true;
        configuration.installRoot = InstallRoot(root());
        configuration.program = program.empty() ? root() / "versions/1/kelvo" : program;
        configuration.stagingFolder = folder.file("cache/updates");
        // Taken over at this point, so a test has to set transferLimits before it calls
        // makeUpdater().
        configuration.transferLimits = transferLimits;
        updater = std::make_unique<FeedUpdater>(std::move(configuration), driver, delegate);
        return *updater;
    }

    // Puts a feed with these items at /feed.json and returns its bytes. Tests call it after
    // publishBuildTwo() to swap that feed for their own while the archive stays on the server.
    QByteArray publish(const std::vector<std::string>& items) {
        std::string feed = R"({"items":[)";
        for (std::size_t index = 0; index < items.size(); ++index) feed += (index ? "," : "") + items[index];
        const QByteArray bytes = QByteArray::fromStdString(feed + "]}");
        server.setResponse(QStringLiteral("/feed.json"), bytes);
        return bytes;
    }

    // The item for an archive as a release signs it, announced at `length` (its own by default).
    std::string signedItem(const QString& version, const QString& build, const QString& url, const QByteArray& archive,
                           std::optional<qint64> length = {}) const {
        // The announced length goes into the signed message too, so an item with a false length
        // still carries a signature made for that length.
        const qint64 announced = length.value_or(archive.size());
        return itemJson(version, build, url, announced,
                        key.signBase64(testing::releaseMessage(build, version, announced, archive)));
    }

    // Serves the archive of build 2 and publishes it signed as given.
    QByteArray publishBuildTwo(const std::vector<ArchiveEntry>& entries,
                               const std::function<void(QByteArray& served, std::string& item)>& alter = {}) {
        // The item is signed before alter runs, and alter gets a copy of the bytes. A change to
        // either is therefore not signed again, and the returned archive is the unaltered one.
        QByteArray archive = testing::makeTarGz(entries);
        std::string item = signedItem(QStringLiteral("1.2"), QStringLiteral("2"), QStringLiteral("/kelvo-2.tar.gz"), archive);
        QByteArray served = archive;
        if (alter) alter(served, item);
        server.setResponse(QStringLiteral("/kelvo-2.tar.gz"), served);
        publish({item});
        return archive;
    }

    // Needs an updater from makeUpdater(). The count is read before the check begins, so a cycle
    // that ends at once isn't missed. A timeout fails the test but, since ASSERT_TRUE returns from
    // this helper alone, the test body goes on.
    void runCycle() {
        const int before = delegate.finishedCycles;
        updater->checkForUpdatesInBackground();
        ASSERT_TRUE(testing::spinUntil([&] { return delegate.finishedCycles > before; }));
    }

    // What a refusal has in common wherever it happens: an error is reported, no installation is
    // left running, build 1 stays current and no folder for build 2 remains.
    void expectRefused() {
        EXPECT_TRUE(delegate.lastError.has_value());
        EXPECT_FALSE(delegate.installing);
        EXPECT_EQ(currentTarget(), "versions/1");
        EXPECT_FALSE(fs::exists(root() / "versions/2"));
    }

    testing::TemporaryFolder folder;
    TransferLimits transferLimits;
    testing::LoopbackServer server;
    testing::TestSigningKey key;
    ScriptedDriver driver;
    RecordingDelegate delegate;
    // Declared last and so destroyed first, while the driver, delegate and server it works with
    // still exist.
    std::unique_ptr<FeedUpdater> updater;
};

TEST_F(FeedUpdaterTest, OffersTheNewestSignedBuildAndInstallsItAtQuit) {
    const QByteArray older = testing::makeTarGz({{"kelvo", Kind::file, "old"}});
    const QByteArray archive = publishBuildTwo(buildTwo);
    // Replaces the feed with four builds in mixed order. Against running build 1, both 1.5 and 2
    // are newer; 2 must win although 1.5 is listed last, and the equal 1 and older 0.9 drop out.
    publish({signedItem("1.0", "1", "/same.tar.gz", older), signedItem("1.2", "2", "/kelvo-2.tar.gz", archive),
             signedItem("0.9", "0.9", "/old.tar.gz", older), signedItem("1.1", "1.5", "/kelvo-1.5.tar.gz", older)});
    ASSERT_EQ(makeUpdater().start(), std::nullopt);

    runCycle();

    ASSERT_EQ(driver.offered.size(), 1u);
    EXPECT_EQ(driver.offered[0].version, "1.2");
    EXPECT_EQ(delegate.waitingForQuit, "1.2");
    EXPECT_EQ(delegate.lastError, std::nullopt);
    // The cycle ends with the build waiting; the link must not move before installAtQuit().
    EXPECT_EQ(currentTarget(), "versions/1");

    updater->installAtQuit();

    EXPECT_EQ(currentTarget(), "versions/2");
    EXPECT_EQ(tree(root() / "current/"), tree(buildTwo));
    // The previous build has to survive the switch untouched.
    EXPECT_EQ(contents(root() / "versions/1/kelvo"), "build one");
    EXPECT_EQ(delegate.lastError, std::nullopt);
}

TEST_F(FeedUpdaterTest, DownloadsAutomaticallyForTheQuitWithoutAnOffer) {
    publishBuildTwo(buildTwo);
    // Set before start(), so the first check already downloads without asking the driver.
    makeUpdater().setAutomaticallyDownloadsUpdates(true);
    ASSERT_EQ(updater->start(), std::nullopt);

    runCycle();

    EXPECT_TRUE(driver.offered.empty());
    EXPECT_EQ(delegate.waitingForQuit, "1.2");
    updater->installAtQuit();
    EXPECT_EQ(tree(root() / "current/"), tree(buildTwo));
}

// A change to the served bytes or to the item after signing. The fixture's key is passed along for
// cases that need a signature from the right key.
struct AlteredDownload {
    const char* name;
    std::function<void(QByteArray& served, std::string& item, const testing::TestSigningKey& key)> alter;
};

class FeedUpdaterRefusedDownload : public FeedUpdaterTest, public ::testing::WithParamInterface<AlteredDownload> {};

TEST_P(FeedUpdaterRefusedDownload, NothingIsStagedOrInstalled) {
    publishBuildTwo(buildTwo, [&](QByteArray& served, std::string& item) { GetParam().alter(served, item, key); });
    ASSERT_EQ(makeUpdater().start(), std::nullopt);

    runCycle();
    // Called although nothing should be waiting, to show that a refused download can't be
    // installed at the quit either.
    updater->installAtQuit();

    expectRefused();
    EXPECT_EQ(delegate.waitingForQuit, std::nullopt);
    // The staging folder may never have been created, or it must have been emptied again.
    EXPECT_TRUE(!fs::exists(folder.file("cache/updates")) || fs::is_empty(folder.file("cache/updates")));
}

// The message that publishBuildTwo() signs, for cases that make their own signature; build and
// version must match the ones used there.
QByteArray buildTwoMessage(const QByteArray& archive) {
    return testing::releaseMessage(QStringLiteral("2"), QStringLiteral("1.2"), archive.size(), archive);
}

std::string replaceSignature(std::string item, const std::string& signature) {
    // 11 is the length of the searched text "ed25519":" with its quotes and colon, so start is the
    // first character of the signature; the replacement runs up to the closing quote.
    const std::size_t start = item.find("\"ed25519\":\"") + 11;
    return item.replace(start, item.find('"', start) - start, signature);
}

INSTANTIATE_TEST_SUITE_P(
    Downloads, FeedUpdaterRefusedDownload,
    ::testing::Values(
        AlteredDownload{"FlippedByte", [](QByteArray& served, std::string&, const testing::TestSigningKey&) {
                            // Flipping one bit keeps the length as announced, so the length can't
                            // give the change away; the signature has to.
                            served[served.size() / 2] = static_cast<char>(served[served.size() / 2] ^ 0x01);
                        }},
        AlteredDownload{"AnotherKey",
                        [](QByteArray& served, std::string& item, const testing::TestSigningKey&) {
                            // The message is right and the signature well formed; just the key
                            // differs from the one the updater was given.
                            item = replaceSignature(item, testing::TestSigningKey().signBase64(buildTwoMessage(served)));
                        }},
        AlteredDownload{"TruncatedSignature",
                        [](QByteArray& served, std::string& item, const testing::TestSigningKey& key) {
                            // An Ed25519 signature has 64 bytes. It is cut to 63 before encoding,
                            // so the item still holds valid base64 and the fault shows after
                            // decoding.
                            item = replaceSignature(item, base64Encode(key.sign(buildTwoMessage(served)).substr(0, 63)));
                        }},
        AlteredDownload{"MissingSignature",
                        [](QByteArray&, std::string& item, const testing::TestSigningKey&) {
                            // Cuts from the comma before the field to the end and closes the
                            // object again, so the feed stays valid JSON.
                            item.replace(item.find(",\"ed25519\""), std::string::npos, "}");
                        }},
        // A release's signed archive announced as another build or version it is not.
        AlteredDownload{"RelabelledAsNewerBuild",
                        [](QByteArray&, std::string& item, const testing::TestSigningKey&) {
                            // 11 is the length of "build":"2" with its quotes. The signature still
                            // covers build 2, so the item must fail although build 3 would be
                            // newer; the next case does the same with the version's 15 characters.
                            item.replace(item.find(R"("build":"2")"), 11, R"("build":"3")");
                        }},
        AlteredDownload{"RelabelledVersion",
                        [](QByteArray&, std::string& item, const testing::TestSigningKey&) {
                            item.replace(item.find(R"("version":"1.2")"), 15, R"("version":"9.9")");
                        }},
        AlteredDownload{"LongerThanAnnounced",
                        [](QByteArray& served, std::string&, const testing::TestSigningKey&) { served.append('x'); }},
        AlteredDownload{"ShorterThanAnnounced",
                        [](QByteArray& served, std::string&, const testing::TestSigningKey&) { served.chop(1); }}),
    [](const ::testing::TestParamInfo<AlteredDownload>& info) { return std::string(info.param.name); });

// The extra entry is part of the archive before it is signed, so length and signature are right
// and the refusal has to come from unpacking.
class FeedUpdaterUnsafeArchive : public FeedUpdaterTest, public ::testing::WithParamInterface<ArchiveEntry> {};

TEST_P(FeedUpdaterUnsafeArchive, IsRefusedAtQuit) {
    std::vector<ArchiveEntry> entries = buildTwo;
    // Added last, so the good entries come first in the archive; expectRefused() then shows that
    // no partly unpacked versions/2 is left.
    entries.push_back(GetParam());
    publishBuildTwo(entries);
    ASSERT_EQ(makeUpdater().start(), std::nullopt);
    runCycle();

    updater->installAtQuit();

    expectRefused();
    // From versions/2, "../x" would land here, and the link lib/x with target "../../x" would
    // point here.
    EXPECT_FALSE(fs::exists(root() / "versions/x"));
}

INSTANTIATE_TEST_SUITE_P(Entries, FeedUpdaterUnsafeArchive,
                         ::testing::Values(ArchiveEntry{"../x", Kind::file, "escaped"},
                                           ArchiveEntry{"/etc/x", Kind::file, "escaped"},
                                           ArchiveEntry{"lib/x", Kind::link, "../../x"}));

// The download passes its checks and waits, then its file is swapped. The replacement is a
// well-formed archive, so the refusal depends on checking the staged bytes again at the quit.
TEST_F(FeedUpdaterTest, AStagedArchiveChangedBeforeTheQuitIsRefused) {
    publishBuildTwo(buildTwo);
    ASSERT_EQ(makeUpdater().start(), std::nullopt);
    runCycle();
    ASSERT_EQ(delegate.waitingForQuit, "1.2");
    for (const fs::directory_entry& staged : fs::directory_iterator(folder.file("cache/updates"))) {
        const QByteArray other = testing::makeTarGz({{"kelvo", Kind::file, "someone else's"}});
        std::ofstream(staged.path(), std::ios::binary | std::ios::trunc).write(other.constData(), other.size());
    }

    updater->installAtQuit();

    expectRefused();
}

TEST_F(FeedUpdaterTest, AnArchiveAnnouncedAboveOurBoundIsNeitherOfferedNorFetched) {
    const QByteArray archive = publishBuildTwo(buildTwo);
    // Announces 1536 MiB, that is 1,610,612,736 bytes, for the small archive. The signature is
    // made for that length, so the item has to be turned down for its size.
    publish({signedItem("1.2", "2", "/kelvo-2.tar.gz", archive, qint64(1536) << 20)});
    ASSERT_EQ(makeUpdater().start(), std::nullopt);

    runCycle();
    updater->installAtQuit();

    EXPECT_TRUE(driver.offered.empty());
    // The archive's path is missing from the requests, so the refusal came before a download
    // began.
    EXPECT_EQ(server.requestedPaths(), std::vector<std::string>{"/feed.json"});
    expectRefused();
}

// dripsArchive chooses whether the archive or the feed is sent slowly. The limits hold the
// deadline of a transfer, the period over which its rate is measured and the bytes required in
// that period.
struct SlowServer {
    const char* name;
    bool dripsArchive;
    TransferLimits limits;
};

class FeedUpdaterSlowServer : public FeedUpdaterTest, public ::testing::WithParamInterface<SlowServer> {};

TEST_P(FeedUpdaterSlowServer, EndsTheTransfer) {
    const QByteArray archive = publishBuildTwo(buildTwo);
    if (GetParam().dripsArchive) {
        server.setDrip(QStringLiteral("/kelvo-2.tar.gz"), archive, 50);
    } else {
        // Publishes the same item again to get the feed's bytes, which setDrip() needs.
        const QByteArray feed = publish({signedItem("1.2", "2", "/kelvo-2.tar.gz", archive)});
        server.setDrip(QStringLiteral("/feed.json"), feed, 50);
    }
    transferLimits = GetParam().limits;
    ASSERT_EQ(makeUpdater().start(), std::nullopt);

    runCycle();
    updater->installAtQuit();

    EXPECT_EQ(delegate.waitingForQuit, std::nullopt);
    expectRefused();
}

// The server sends a byte every 50 ms: below a rate of 100 bytes per half second, and far from
// done when a one-second deadline passes.
INSTANTIATE_TEST_SUITE_P(
    Drips, FeedUpdaterSlowServer,
    ::testing::Values(SlowServer{"FeedBelowTheRate", false, {std::chrono::hours(1), std::chrono::milliseconds(500), 100}},
                      SlowServer{"ArchiveBelowTheRate", true, {std::chrono::hours(1), std::chrono::milliseconds(500), 100}},
                      SlowServer{"FeedPastTheDeadline", false, {std::chrono::seconds(1), std::chrono::hours(1), 0}},
                      SlowServer{"ArchivePastTheDeadline", true, {std::chrono::seconds(1), std::chrono::hours(1), 0}}),
    [](const ::testing::TestParamInfo<SlowServer>& info) { return std::string(info.param.name); });

// Build 1.0.0 counts as equal to the running 1, and 0.9.9 as older. Finding nothing newer is a
// normal end, so no error is reported and no archive is requested.
TEST_F(FeedUpdaterTest, OnlyEqualOrOlderBuildsOfferNothing) {
    const QByteArray archive = testing::makeTarGz(buildTwo);
    publish({signedItem("1.0", "1", "/same.tar.gz", archive), signedItem("1.0", "1.0.0", "/same-again.tar.gz", archive),
             signedItem("0.9", "0.9.9", "/old.tar.gz", archive)});
    ASSERT_EQ(makeUpdater().start(), std::nullopt);

    runCycle();

    EXPECT_TRUE(driver.offered.empty());
    EXPECT_EQ(delegate.lastError, std::nullopt);
    EXPECT_EQ(server.requestedPaths(), std::vector<std::string>{"/feed.json"});
}

// arrange may give the server a response or change the feed's address; doing neither leaves
// /feed.json without a response.
struct BrokenFeed {
    const char* name;
    std::function<void(testing::LoopbackServer&, QUrl& feed)> arrange;
};

class FeedUpdaterBrokenFeed : public FeedUpdaterTest, public ::testing::WithParamInterface<BrokenFeed> {};

TEST_P(FeedUpdaterBrokenFeed, EndsTheCycleWithAnError) {
    QUrl feed(server.url(QStringLiteral("/feed.json")));
    // Has to run before makeUpdater(), which takes the address into the configuration.
    GetParam().arrange(server, feed);
    ASSERT_EQ(makeUpdater({}, feed).start(), std::nullopt);

    runCycle();

    EXPECT_TRUE(delegate.lastError.has_value());
    EXPECT_TRUE(driver.offered.empty());
    // A failed cycle must not block the updater: another check has to be possible.
    EXPECT_TRUE(updater->canCheckForUpdates());
}

INSTANTIATE_TEST_SUITE_P(
    Feeds, FeedUpdaterBrokenFeed,
    ::testing::Values(BrokenFeed{"NotFound", [](testing::LoopbackServer&, QUrl&) {}},
                      BrokenFeed{"ConnectionRefused",
                                 [](testing::LoopbackServer&, QUrl& feed) {
                                     // Port 0 lets the system pick a free port. The server object
                                     // is destroyed when the lambda returns, so the feed then
                                     // points to a port where nothing listens.
                                     QTcpServer closed;
                                     closed.listen(QHostAddress::LocalHost, 0);
                                     feed.setPort(closed.serverPort());
                                 }},
                      BrokenFeed{"MalformedJson",
                                 [](testing::LoopbackServer& server, QUrl&) {
                                     server.setResponse(QStringLiteral("/feed.json"), R"({"items":[{"version":)");
                                 }},
                      BrokenFeed{"WrongShape", [](testing::LoopbackServer& server, QUrl&) {
                                     // Valid JSON, but items is an object where the feed has an
                                     // array, so parsing succeeds and the check of the structure
                                     // has to fail.
                                     server.setResponse(QStringLiteral("/feed.json"), R"({"items":{"version":"2"}})");
                                 }}),
    [](const ::testing::TestParamInfo<BrokenFeed>& info) { return std::string(info.param.name); });

TEST_F(FeedUpdaterTest, DoesNotStartWithABadKeyOrOutsideTheInstallRoot) {
    // A newer build is on offer, so the absence of requests below can't be explained by an empty
    // server.
    publishBuildTwo(buildTwo);
    EXPECT_TRUE(makeUpdater(QStringLiteral("c2hvcnQ=")).start().has_value());
    updater->checkForUpdatesInBackground();
    EXPECT_FALSE(updater->canCheckForUpdates());

    // The key and feed are good this time; the program's path lies beside the install folder, not
    // in it.
    EXPECT_TRUE(makeUpdater({}, {}, folder.file("build/default/Kelvo")).start().has_value());
    updater->checkForUpdatesInBackground();
    // Lets queued work run first, so that a request merely waiting for the event loop would have
    // its chance before the count. The count covers both updaters.
    QCoreApplication::processEvents();
    EXPECT_EQ(server.requestCount(), 0);
}

}  // namespace
}  // namespace kelvo
