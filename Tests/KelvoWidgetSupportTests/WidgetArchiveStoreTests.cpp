/*
 * Runs the static functions of WidgetArchiveStore against real files in a temporary directory that
 * each test gets anew. The path under test goes from an app group name to a folder, from an
 * archive through write to days-v1.json in it, and back through read. Valid files come from write
 * itself, while content that write would refuse is planted as raw bytes. Failures are told apart
 * by FileError::Kind, and after a refused write the tests compare the old bytes and count the
 * folder's entries, so a partial replacement or a leftover temporary file would show.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>
#include <limits>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>

#include "ArchiveFixtures.hpp"
#include "FileMode.hpp"
#include "KelvoWidgetSupport/WidgetArchiveStore.hpp"

namespace kelvo {
namespace {

namespace fs = std::filesystem;
using fixtures::archive;
using fixtures::contents;
using fixtures::expectFileError;
using Kind = FileError::Kind;

class WidgetArchiveStoreTests : public ::testing::Test {
protected:
    // Declared first because members are initialised in this order: root takes its path from it,
    // and folder and file build on root. The tree is removed when the fixture is destroyed.
    QTemporaryDir temporary;
    const fs::path root = temporary.path().toStdString();
    const fs::path folder = root / "Library" / "Application Support" / "Widgets";
    const fs::path file = folder / "days-v1.json";

    // Bypasses the store, so a test can plant bytes that write would never produce. The stream is
    // a temporary that closes at the end of its statement, so the bytes are in the file before the
    // next call reads it.
    void writeRaw(const std::string& bytes) {
        fs::create_directories(folder);
        std::ofstream(file, std::ios::binary) << bytes;
    }

    // The file is left as it was: same bytes and nothing beside it.
    void expectUnchanged(const std::string& bytes) {
        EXPECT_EQ(contents(file), bytes);
        // One entry is the archive itself; a forgotten temporary file would make it two.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    }
};

TEST_F(WidgetArchiveStoreTests, IsPreviewWhenTheIdentifierHoldsDotPreviewAnywhere) {
    EXPECT_TRUE(WidgetArchiveStore::isPreview("com.kelvo.preview"));
    EXPECT_TRUE(WidgetArchiveStore::isPreview("com.kelvo.preview.widgets"));
    EXPECT_FALSE(WidgetArchiveStore::isPreview("com.kelvo.app"));
    // The word alone is not enough: without the dot before it, "kelvopreview" is an ordinary name.
    EXPECT_FALSE(WidgetArchiveStore::isPreview("com.kelvopreview"));
    EXPECT_FALSE(WidgetArchiveStore::isPreview(std::nullopt));
}

TEST_F(WidgetArchiveStoreTests, TheFolderLiesInThePrivateAppGroupContainerAndIsNotMadeHere) {
    const ScopedEnvironment dataHome("XDG_DATA_HOME", root.string());
    const fs::path container = root / "kelvo-app-groups" / "group.com.kelvo.preview";
    EXPECT_EQ(WidgetArchiveStore::directory("group.com.kelvo.preview"),
              container / "Library" / "Application Support" / "Widgets");
    struct stat status {};
    ASSERT_EQ(::stat(container.c_str(), &status), 0);
    // The mask 07777 drops the file type bits from st_mode and keeps the permissions with the
    // setuid, setgid and sticky bits, so a stray special bit fails the check too.
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    EXPECT_FALSE(fs::exists(container / "Library"));

    // Without an absolute data home the user's own is used.
    const ScopedEnvironment relative("XDG_DATA_HOME", "relative/data");
    // HOME points into the temporary tree as well, because the fallback creates a container there
    // and must not touch the real home of whoever runs the tests.
    const ScopedEnvironment home("HOME", (root / "home").string());
    EXPECT_EQ(WidgetArchiveStore::directory("group.com.kelvo.app"),
              root / "home" / ".local/share/kelvo-app-groups/group.com.kelvo.app/Library/Application Support/Widgets");
}

TEST_F(WidgetArchiveStoreTests, WithoutAUsableAppGroupThereIsNoReadPermission) {
    const ScopedEnvironment dataHome("XDG_DATA_HOME", root.string());
    // The names are absent, empty, or would leave or nest below the groups folder if joined to a
    // path, and the last one starts with a dot.
    for (const std::optional<std::string>& group :
         {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>(".."),
          std::optional<std::string>("../escape"), std::optional<std::string>("a/b"),
          std::optional<std::string>(".hidden")}) {
        SCOPED_TRACE(group.value_or("(none)"));
        expectFileError([&] { WidgetArchiveStore::directory(group); }, Kind::noReadPermission);
    }
    // Refusal comes before anything is created. This check has to precede the next step, which
    // puts a file at that same path.
    EXPECT_FALSE(fs::exists(root / "kelvo-app-groups"));

    // A container that cannot be made is no container either.
    std::ofstream(root / "kelvo-app-groups") << "a file in the way";
    expectFileError([] { WidgetArchiveStore::directory("group.com.kelvo.preview"); }, Kind::noReadPermission);
}

TEST_F(WidgetArchiveStoreTests, WritesIntoNewFoldersAndReadsBackTheSameArchive) {
    const WidgetArchive written = archive(3, 42.5);
    WidgetArchiveStore::write(written, folder);
    EXPECT_EQ(WidgetArchiveStore::read(folder), written);
    // Looks at the stored JSON itself, since a round trip alone would also pass if writing and
    // reading shared the same wrong unit. 42.5 is exact in binary, so plain equality holds.
    EXPECT_EQ(json::parse(contents(file))["generatedAt"], 42.5);

    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);

    // Replacing leaves no temporary file behind.
    WidgetArchiveStore::write(archive(1, 43), folder);
    EXPECT_EQ(WidgetArchiveStore::read(folder), archive(1, 43));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(WidgetArchiveStoreTests, TheArchiveFoldersAreTheOwnersOnlyAlsoWhenAnOlderVersionMadeThemOpen) {
    const ScopedEnvironment dataHome("XDG_DATA_HOME", root.string());
    // With mask 022 a folder made with the usual mode 0777 ends up as 0755, so finding 0700 shows
    // that the store narrows the mode itself. The mask belongs to the whole process and is
    // therefore put back at the end.
    const mode_t previousMask = ::umask(022);
    const fs::path container = root / "kelvo-app-groups" / "group.com.kelvo.app";
    const std::vector<fs::path> inner = {container / "Library", container / "Library/Application Support",
                                         container / "Library/Application Support/Widgets"};
    WidgetArchiveStore::write(archive(1), WidgetArchiveStore::directory("group.com.kelvo.app"));
    for (const fs::path& made : inner) EXPECT_EQ(testing::fileMode(made), 0700u) << made;

    // Opens the existing folders again, so the second write has to tighten folders it did not
    // create.
    for (const fs::path& made : inner) fs::permissions(made, static_cast<fs::perms>(0755));
    WidgetArchiveStore::write(archive(2), WidgetArchiveStore::directory("group.com.kelvo.app"));
    for (const fs::path& older : inner) EXPECT_EQ(testing::fileMode(older), 0700u) << older;
    EXPECT_EQ(WidgetArchiveStore::read(inner.back()), archive(2));
    ::umask(previousMask);
}

TEST_F(WidgetArchiveStoreTests, AMissingFileIsNotFoundNotCorrupt) {
    // Read before the folder exists and again once it is there but empty; both give the same kind,
    // so a caller need not tell them apart.
    expectFileError([&] { WidgetArchiveStore::read(folder); }, Kind::notFound);
    fs::create_directories(folder);
    expectFileError([&] { WidgetArchiveStore::read(folder); }, Kind::notFound);
}

TEST_F(WidgetArchiveStoreTests, ReadsAtMostTheLimitAndRefusesAnythingLarger) {
    std::string exact = json::writeCompact(archive(2).toJson());
    // Trailing spaces are legal JSON whitespace, so the padded text still decodes to two days
    // while its length is exactly sizeLimit. One more space then crosses the limit.
    exact.resize(WidgetArchiveStore::sizeLimit, ' ');
    writeRaw(exact);
    EXPECT_EQ(WidgetArchiveStore::read(folder).events.size(), 2u);

    writeRaw(exact + " ");
    expectFileError([&] { WidgetArchiveStore::read(folder); }, Kind::tooLarge);

    // A file that claims to be huge is refused by its size, without being read.
    writeRaw("");
    // Grows the empty file to 1,073,741,824 bytes of zeros without writing them out. The file has
    // to exist first, which is why empty content is written before.
    fs::resize_file(file, std::uintmax_t{1} << 30);
    expectFileError([&] { WidgetArchiveStore::read(folder); }, Kind::tooLarge);
}

TEST_F(WidgetArchiveStoreTests, OnlyRegularFilesAreReadAndNothingWaitsOnAFifoOrADevice) {
    fs::create_directories(folder);
    // Reads on another thread, so a blocking read turns into a failed wait after ten seconds.
    // Opening a FIFO for reading normally blocks until a writer appears, and /dev/zero never
    // reaches an end.
    const auto readWithin = [&](const char* what) {
        SCOPED_TRACE(what);
        auto reading = std::async(std::launch::async, [&] {
            expectFileError([&] { WidgetArchiveStore::read(folder); }, Kind::readFailed);
        });
        ASSERT_EQ(reading.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the read hangs";
    };

    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    readWithin("a FIFO");
    fs::remove(file);

    fs::create_symlink("/dev/zero", file);
    readWithin("a link to an endless device");
    // Removes the link and not the device it points to.
    fs::remove(file);

    fs::create_directory(file);
    readWithin("a folder");
    fs::remove(file);

    // A link to a regular file is that file.
    WidgetArchiveStore::write(archive(1), root);
    fs::create_symlink(root / "days-v1.json", file);
    EXPECT_EQ(WidgetArchiveStore::read(folder), archive(1));
}

TEST_F(WidgetArchiveStoreTests, AFileThatMayNotBeReadIsNoReadPermission) {
    // Permission bits do not stop the superuser, so the read would succeed and the test would
    // prove nothing.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    WidgetArchiveStore::write(archive(1), folder);
    fs::permissions(file, fs::perms::none);
    expectFileError([&] { WidgetArchiveStore::read(folder); }, Kind::noReadPermission);
}

TEST_F(WidgetArchiveStoreTests, ContentAReaderRefusesKeepsTheDecodersErrors) {
    // This is well-formed JSON with fields missing, so the decoder's own exception passes through.
    // The repeated id below decodes well and fails a later check, which reports FileError corrupt
    // instead.
    writeRaw("{\"version\":1}");
    EXPECT_THROW(WidgetArchiveStore::read(folder), json::DecodingError);
    WidgetArchive twice = archive(2);
    twice.events[1].id = twice.events[0].id;
    writeRaw(json::writeCompact(twice.toJson()));
    expectFileError([&] { WidgetArchiveStore::read(folder); }, Kind::corrupt);
}

TEST_F(WidgetArchiveStoreTests, AnArchiveOverTheLimitIsOutOfSpaceAndTheOldFileStays) {
    WidgetArchiveStore::write(archive(1), folder);
    const std::string before = contents(file);

    // 9,000,000 bytes become 12,000,000 characters of Base64, and the rest of the archive tips it over.
    WidgetArchive large = archive(1);
    large.events[0].iconData = std::string(9'000'000, 'x');
    // The same limit has two names: a file too big to read is tooLarge, an archive too big to
    // write is outOfSpace.
    expectFileError([&] { WidgetArchiveStore::write(large, folder); }, Kind::outOfSpace);
    expectUnchanged(before);
}

TEST_F(WidgetArchiveStoreTests, AnArchiveNoReaderWouldAcceptIsCorruptAndTheOldFileStays) {
    WidgetArchiveStore::write(archive(1), folder);
    const std::string before = contents(file);

    // Each entry spoils one thing in an otherwise valid archive of two days. Two are needed so
    // that one id can repeat the other.
    const struct {
        const char* fault;
        std::function<void(WidgetArchive&)> apply;
    } cases[] = {
        {"20,001 days",
         [](WidgetArchive& a) {
             a.events.clear();
             for (int number = 1; number <= 20'001; ++number) a.events.push_back(fixtures::record(number));
         }},
        {"a repeated id", [](WidgetArchive& a) { a.events[1].id = a.events[0].id; }},
        {"version 2", [](WidgetArchive& a) { a.version = 2; }},
        {"an empty configured zone", [](WidgetArchive& a) { a.configuredTimeZoneID = ""; }},
        {"a configured zone that names none", [](WidgetArchive& a) { a.configuredTimeZoneID = "Nowhere/Else"; }},
        {"a theme out of range", [](WidgetArchive& a) { a.lightTheme.fontScale = 4; }},
        {"a time that is not a number",
         [](WidgetArchive& a) { a.events[0].createdAt = Date(std::numeric_limits<double>::quiet_NaN()); }},
        {"a name that is not UTF-8", [](WidgetArchive& a) { a.events[0].name = "\xff\xfe"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        // Starts from a fresh archive each round, so faults do not add up and a refusal belongs to
        // the case named in the trace.
        WidgetArchive faulty = archive(2);
        c.apply(faulty);
        expectFileError([&] { WidgetArchiveStore::write(faulty, folder); }, Kind::corrupt);
        expectUnchanged(before);
    }
}

TEST_F(WidgetArchiveStoreTests, AFolderThatCannotBeMadeOrWrittenIsAWriteFailure) {
    std::ofstream(root / "taken") << "a file where a folder should be";
    expectFileError([&] { WidgetArchiveStore::write(archive(1), root / "taken" / "Widgets"); }, Kind::writeFailed);

    // A folder in the file's place cannot be replaced by the archive.
    fs::create_directories(file);
    expectFileError([&] { WidgetArchiveStore::write(archive(1), folder); }, Kind::writeFailed);
    EXPECT_TRUE(fs::is_directory(file));
    // The one entry is the folder standing in the file's place, so the failed write has cleared
    // away whatever it put beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace kelvo
