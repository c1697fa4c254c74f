#include <fstream>

#include <gtest/gtest.h>

#include "KelvoCore/Support/UUID.hpp"
#include "KelvoFiles/ConfinedPath.hpp"
#include "KelvoPlatform/FolderCloud/ChangeLogFile.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

std::string line(std::int64_t seq, const std::string& record, const std::string& name = "n") {
    ChangeLogEntry entry;
    entry.seq = seq;
    entry.time = static_cast<double>(seq);
    entry.type = "Event";
    entry.record = record;
    entry.fields = {{"name", name}};
    return entry.line();
}

// The log the test folder's "changes.log" is read and written as.
ConfinedPath logIn(const testing::TemporaryFolder& folder) {
    return ConfinedPath::openRoot(folder.path()) / "changes.log";
}

std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST(ChangeLogFile, aReaderLeavesAnUnfinishedLastLineAndStepsPastRefusedOnes) {
    const testing::TemporaryFolder folder;
    const std::string record = UUID::random().uuidString();
    const std::string refused = R"({"seq":2,"time":2,"type":"../x","record":"..","op":"save","fields":{}})";
    struct Case {
        std::string tail;
        std::size_t entries;
        std::int64_t lastSeq;
    };
    const std::vector<Case> cases{
        {"", 2, 3},
        {line(4, record).substr(0, 20), 2, 3},          // still being written
        {line(4, record).substr(0, 20) + "\n", 2, 3},   // carried over half
        {line(4, record) + "\n", 3, 4},
    };
    for (const Case& example : cases) {
        const auto file = folder.write("changes.log", line(1, record) + "\n" + refused + "\n" + line(3, record) + "\n" + example.tail);
        const auto reading = ChangeLogFile::read(logIn(folder), 0);
        EXPECT_FALSE(reading.error);
        EXPECT_EQ(reading.entries.size(), example.entries) << example.tail;
        EXPECT_EQ(reading.refusedLines, 1u);
        EXPECT_EQ(reading.lastSeq, example.lastSeq);
        EXPECT_EQ(ChangeLogFile::read(logIn(folder), 2).refusedLines, 0u);  // already stepped past
    }
}

// A line without a seq may be a region a sync service has not filled in yet: the reading ends
// there and the place stays before it, while the writer still goes on after the highest seq.
TEST(ChangeLogFile, aLineNotReadableYetEndsTheReadingWithoutSteppingPastIt) {
    const testing::TemporaryFolder folder;
    const std::string record = UUID::random().uuidString();
    const struct {
        const char* name;
        std::string middle;
    } cases[] = {
        {"zeros", std::string(40, '\0')},
        {"half a line", line(2, record).substr(0, 25)},
        {"text that is no JSON", "garbage"},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        const auto file = folder.write("changes.log", line(1, record) + "\n" + example.middle + "\n" + line(3, record) + "\n");
        const auto reading = ChangeLogFile::read(logIn(folder), 0);
        EXPECT_TRUE(reading.waiting);
        ASSERT_EQ(reading.entries.size(), 1u);
        EXPECT_EQ(reading.lastSeq, 1);
        EXPECT_EQ(reading.refusedLines, 0u);
        EXPECT_EQ(ChangeLogFile::highestSeq(logIn(folder)), 3);

        const auto mended = folder.write("changes.log", line(1, record) + "\n" + line(2, record) + "\n" + line(3, record) + "\n");
        const auto later = ChangeLogFile::read(logIn(folder), reading.lastSeq);
        EXPECT_FALSE(later.waiting);
        EXPECT_EQ(later.entries.size(), 2u);
    }
}

// A growing log costs what was added: a reading ends where the next one goes on, and a line not
// readable yet is where the next reading starts.
TEST(ChangeLogFile, aReadingGoesOnWhereTheLastOneEnded) {
    const testing::TemporaryFolder folder;
    const std::string record = UUID::random().uuidString();
    const auto file = folder.file("changes.log");
    ASSERT_FALSE(ChangeLogFile::append(logIn(folder), {line(1, record), line(2, record)}));
    const auto first = ChangeLogFile::read(logIn(folder), 0);
    ASSERT_EQ(first.entries.size(), 2u);
    EXPECT_EQ(first.entryOffsets, (std::vector<std::uint64_t>{0, line(1, record).size() + 1}));
    EXPECT_EQ(first.end.offset, line(1, record).size() + line(2, record).size() + 2);

    ASSERT_FALSE(ChangeLogFile::append(logIn(folder), {line(3, record)}));
    std::ofstream(file, std::ios::app) << "{\"seq\":4,";  // still arriving
    const auto second = ChangeLogFile::read(logIn(folder), first.lastSeq, first.end);
    ASSERT_EQ(second.entries.size(), 1u);
    EXPECT_EQ(second.entries[0].seq, 3);
    EXPECT_EQ(second.entryOffsets, std::vector<std::uint64_t>{first.end.offset});
    EXPECT_TRUE(second.waiting);
    EXPECT_EQ(second.end.offset, first.end.offset + line(3, record).size() + 1);
}

// No computer writes a line longer than the limit: one that is longer is refused and the lines after
// it are read. A batch ends after as many entries as asked for, where the next one goes on.
TEST(ChangeLogFile, anOverlongLineIsSteppedPastAndABatchEndsWhereTheNextGoesOn) {
    const testing::TemporaryFolder folder;
    const std::string record = UUID::random().uuidString();
    const std::string overlong = R"({"fields":{"name":")" + std::string(ChangeLogFile::maxLineBytes, 'x') + R"("},"seq":2})";
    const auto file = folder.write("changes.log", line(1, record) + "\n" + overlong + "\n" + line(3, record) + "\n" +
                                                      line(4, record) + "\n");
    const auto whole = ChangeLogFile::read(logIn(folder), 0);
    EXPECT_FALSE(whole.error);
    EXPECT_FALSE(whole.waiting);
    EXPECT_EQ(whole.refusedLines, 1u);
    ASSERT_EQ(whole.entries.size(), 3u);
    EXPECT_EQ(whole.entries[1].seq, 3);

    const auto first = ChangeLogFile::read(logIn(folder), 0, {}, 2);
    ASSERT_EQ(first.entries.size(), 2u);
    EXPECT_EQ(first.lastSeq, 3);
    const auto rest = ChangeLogFile::read(logIn(folder), first.lastSeq, first.end, 2);
    ASSERT_EQ(rest.entries.size(), 1u);
    EXPECT_EQ(rest.entries[0].seq, 4);
    EXPECT_EQ(rest.entryOffsets[0], first.end.offset);
}

TEST(ChangeLogFile, anAppendCutsATornLastLineFirstAndCompactionKeepsTheLatestLineOfEachRecord) {
    const testing::TemporaryFolder folder;
    const std::string first = UUID::random().uuidString();
    const std::string second = UUID::random().uuidString();
    const auto file = folder.write("changes.log", line(1, first, "old") + "\n" + line(2, second).substr(0, 30));
    ASSERT_FALSE(ChangeLogFile::append(logIn(folder), {line(2, second), line(3, first, "new")}));
    EXPECT_EQ(contents(file), line(1, first, "old") + "\n" + line(2, second) + "\n" + line(3, first, "new") + "\n");

    ASSERT_FALSE(ChangeLogFile::compact({logIn(folder)}, logIn(folder)));
    EXPECT_EQ(contents(file), line(2, second) + "\n" + line(3, first, "new") + "\n");
}

}  // namespace
}  // namespace kelvo
