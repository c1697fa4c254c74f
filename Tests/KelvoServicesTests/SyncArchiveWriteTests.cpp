/*
 * Writes stores to archive folders on disk and reads the result back: the folder's name, file
 * modes and contents, what a failed write leaves behind, and whether the written file equals the
 * document built in memory. Each test has its own temporary folder and in-memory store and hands
 * SyncArchive::write the environment of its neighbours. The disk failure is a real one, made by
 * lowering the process's file size limit for one scope.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <regex>

#include <sys/resource.h>

#include "FileMode.hpp"
#include "Kelvo/Services/Account/SyncArchive.hpp"
#include "KelvoCore/Model/EventValidationError.hpp"
#include "KelvoCore/Support/Json.hpp"
#include "SyncArchiveTestSupport.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

namespace fs = std::filesystem;
using namespace kelvo::testing;

// The fraction shows that the folder name cuts the time to whole seconds: 1'700'000'000.9 must
// give 1700000000, where rounding would give 1700000001.
const Date now = Date::fromSecondsSince1970(1'700'000'000.9);

// Directory iteration has no defined order, so the names are sorted before a test compares them
// with a list.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Files larger than `bytes` cannot be written while it lives (EFBIG instead of the signal).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // The signal is ignored before the limit drops, since its default action would end the
        // test process at the first write past the limit.
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor may
        // raise the soft one again without special rights.
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    // Undoes the constructor in reverse: the old limit returns first, so the low limit never meets
    // the default signal action.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

TEST(SyncArchiveWrite, AnEmptyStoreGivesAPrivateVerifiedFolderNamedByTheSecondAndAUUID) {
    const TemporaryFolder temporary;
    // The test creates neither of these two folders, so the write has to make the whole path
    // itself.
    const fs::path target = temporary.file("not/yet");
    auto store = memoryStore();
    ArchiveNeighbours neighbours;

    const fs::path folder = SyncArchive::write(store->mainContext(), target, now, neighbours.environment());

    EXPECT_EQ(folder.parent_path(), target);
    EXPECT_TRUE(std::regex_match(folder.filename().string(),
                                 std::regex("SyncQuarantine-1700000000-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}")))
        << folder;
    EXPECT_EQ(namesIn(target), std::vector<std::string>{folder.filename().string()}) << "no staging folder left";
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"archive.json"});
    EXPECT_EQ(fileMode(folder), 0700u);
    EXPECT_EQ(fileMode(folder / "archive.json"), 0600u);

    const json::Value document = json::parse(readFile(folder / "archive.json"));
    EXPECT_EQ(document["version"], 1);
    for (const char* list : {"events", "revisions", "attachments"}) EXPECT_EQ(document[list], json::Value::array());
    EXPECT_EQ(document["preferences"], (json::Value{{"themeId", "system"},
                                                    {"sortMode", "daysAsc"},
                                                    {"keepInMenuBarOnQuit", "1"},
                                                    {"menuBarStyle", "compact"},
                                                    {"menuBarShowPast", "0"},
                                                    {"timeZoneIdentifier", ""},
                                                    {"mainViewMode", "list"}}));
    EXPECT_TRUE(document.contains("customThemes"));
    // The test pins no day, and the key is then left out of the document rather than written as
    // null.
    EXPECT_FALSE(document.contains("pin"));

    const fs::path second = SyncArchive::write(store->mainContext(), target, now, neighbours.environment());
    EXPECT_NE(second, folder) << "two writes in one second differ by their UUID";
}

TEST(SyncArchiveWrite, AFileThatCannotBeWrittenLeavesNoFolderAndSaysWhy) {
    const TemporaryFolder temporary;
    auto store = memoryStore();
    Event withImage = day(UUID::random());
    // An image of 300'000 bytes is well past the 100'000 byte limit below, so the write fails
    // however little the rest of the document takes.
    withImage.setIconImageData(patternBytes(300'000));
    insertDay(store->mainContext(), withImage);
    ArchiveNeighbours neighbours;
    try {
        // The limit lives in the try block, so it is lifted before the handler runs and before the
        // second half of the test writes again.
        const FileSizeLimit limit(100'000);
        SyncArchive::write(store->mainContext(), temporary.path(), now, neighbours.environment());
        ADD_FAILURE() << "written";
    } catch (const fs::filesystem_error& error) {
        EXPECT_EQ(error.code(), std::errc::file_too_large);
    }
    EXPECT_TRUE(namesIn(temporary.path()).empty());

    // Here the document itself cannot be built, so the error comes from a neighbour and not from
    // the disk. It has to reach the caller with its own type.
    neighbours.themeLibrary = []() -> std::string { throw EventValidationError("自定义主题库超过同步容量，请先导出备份并删除不用的主题"); };
    EXPECT_THROW(SyncArchive::write(store->mainContext(), temporary.path(), now, neighbours.environment()),
                 EventValidationError);
    EXPECT_TRUE(namesIn(temporary.path()).empty());
}

TEST(SyncArchiveWrite, TheWrittenFileHoldsTheStoreAsTheDocumentGivesIt) {
    const TemporaryFolder temporary;
    auto store = memoryStore();
    Event withImage = day(UUID::random());
    withImage.setIconImageData(patternBytes(5'000));
    insertDay(store->mainContext(), withImage);
    insertAttachment(store->mainContext(), patternBytes(5'000));
    // A revision whose payload is not valid JSON must not stop the archive: its text is kept as it
    // stands and comes back as raw below.
    insertRevision(store->mainContext(), unreadableRevision(withImage.id(), Date(3)));
    ArchiveNeighbours neighbours;
    neighbours.pins.pinnedID = withImage.id();

    const fs::path folder = SyncArchive::write(store->mainContext(), temporary.path(), now, neighbours.environment());
    const std::string written = readFile(folder / "archive.json");
    // The same environment, with its fixed clock, serves both routes, so a byte for byte
    // comparison with the written file is possible.
    const SyncArchive built = SyncArchive::build(store->mainContext(), neighbours.environment());
    EXPECT_EQ(written, SyncArchive::encode(built)) << "the streamed file and the value's document agree";
    const SyncArchive read = SyncArchive::decode(written);
    EXPECT_EQ(read.events.at(0).image, patternBytes(5'000));
    EXPECT_EQ(read.revisions.at(0).raw, "{not json");
    EXPECT_EQ(read.pin, withImage.id());
}

}  // namespace
}  // namespace kelvo
