/*
 * Checks reading of regular files under a size limit: whole, line by line, and onward from a
 * remembered place. Refusals such as an oversized file or a folder have codes of their own, apart
 * from the system's errors. The line readers hand each line to a callback, so lines delivered
 * before a failure stay with the caller. A place is an offset with the device and inode of its
 * file, and reading resumes there only if all of it still fits.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "KelvoFiles/RegularFile.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

namespace fs = std::filesystem;

// Callers tell a refusal from the system's own error by the code alone, so each must come back as
// itself and never as the other.
TEST(RegularFileTests, RefusalsAndSystemErrorsComeBackAsTheirOwnCodes) {
    const testing::TemporaryFolder folder;
    folder.write("exact", "12345");
    folder.write("over", "123456");
    fs::create_directory(folder.file("folder"));
    // A plain open of a pipe with no writer blocks, so a reader that did so would hang this test
    // instead of failing it.
    ASSERT_EQ(::mkfifo(folder.file("fifo").c_str(), 0600), 0);

    const struct {
        const char* name;
        std::error_code expected;
    } cases[] = {
        {"exact", {}},
        {"over", RegularFileError::tooLarge},
        {"folder", RegularFileError::notRegularFile},
        {"fifo", RegularFileError::notRegularFile},
        {"missing", std::make_error_code(std::errc::no_such_file_or_directory)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The limit is inclusive: "exact" holds 5 bytes and passes, "over" holds 6 and is refused.
        const auto [bytes, error] = RegularFile::read(folder.file(c.name), 5);
        EXPECT_EQ(error, c.expected) << error.message();
        // A failed read gives no bytes, not even the first 5 of "over".
        EXPECT_EQ(bytes, c.expected ? "" : "12345");
    }
    EXPECT_NE(std::error_code(RegularFileError::tooLarge), std::errc::file_too_large);
}

// Files of /proc claim a size of 0 and hold more: the read goes on past the claimed size, and
// the limit still holds.
TEST(RegularFileTests, AFileHoldingMoreThanItClaimsIsReadToItsEndWithinTheLimit) {
    const fs::path status = "/proc/self/status";
    if (!fs::is_regular_file(status) || fs::file_size(status) != 0) GTEST_SKIP() << "no /proc that claims 0 bytes";

    const auto whole = RegularFile::read(status, 1 << 20);
    ASSERT_FALSE(whole.error) << whole.error.message();
    // rfind with position 0 can match only at the start, so this is a prefix check.
    EXPECT_EQ(whole.bytes.rfind("Name:", 0), 0u);

    EXPECT_EQ(RegularFile::read(status, 16).error, RegularFileError::tooLarge);
}

}  // namespace
}  // namespace kelvo

namespace kelvo {
namespace {

TEST(RegularFileTests, LinesComeOneByOneWithAnUnterminatedLastLineMarked) {
    const kelvo::testing::TemporaryFolder folder;
    struct Case {
        std::string bytes;
        std::vector<std::pair<std::string, bool>> lines;
    };
    // A final line end does not start another line: "a\n" gives one line, while the empty line
    // inside "a\n\nb" is kept. The 70,000-byte line is longer than 64 KiB yet within the line
    // limit of 100,000.
    const std::vector<Case> cases{
        {"", {}},
        {"a\n", {{"a", true}}},
        {"a\n\nb", {{"a", true}, {"", true}, {"b", false}}},
        {std::string(70'000, 'x') + "\ny\n", {{std::string(70'000, 'x'), true}, {"y", true}}},
    };
    for (const Case& example : cases) {
        const auto file = folder.write("lines", example.bytes);
        std::vector<std::pair<std::string, bool>> lines;
        const auto error = kelvo::RegularFile::readLines(file, 100'000, 1'000'000, [&](std::string_view line, bool terminated) {
            lines.emplace_back(std::string(line), terminated);
        });
        EXPECT_FALSE(error);
        EXPECT_EQ(lines, example.lines) << example.bytes.substr(0, 20);
    }
}

TEST(RegularFileTests, LinesStopAtTheLineOrFileLimitAfterTheLinesBefore) {
    const kelvo::testing::TemporaryFolder folder;
    const auto file = folder.write("lines", "short\n" + std::string(20, 'x') + "\nafter\n");
    std::vector<std::string> lines;
    const auto collect = [&](std::string_view line, bool) { lines.emplace_back(line); };
    // "short" fits the line limit of 10 and is delivered; the 20 bytes after it do not fit and end
    // the read, so "after" is not reached.
    EXPECT_EQ(kelvo::RegularFile::readLines(file, 10, 1000, collect), kelvo::RegularFileError::tooLarge);
    EXPECT_EQ(lines, std::vector<std::string>{"short"});
    lines.clear();
    // The file holds 6 + 21 + 6 = 33 bytes against a file limit of 10. Not even "short" is
    // delivered, though it ends within the first 10 bytes.
    EXPECT_EQ(kelvo::RegularFile::readLines(file, 100, 10, collect), kelvo::RegularFileError::tooLarge);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(kelvo::RegularFile::readLines(folder.path(), 100, 100, collect), kelvo::RegularFileError::notRegularFile);
}

// A reader goes on where it stopped only in the same file, grown and still ending a line there;
// anything else is read from the start.
TEST(RegularFileTests, LinesFromAPlaceGoOnOnlyInTheFileThatPlaceIsIn) {
    const kelvo::testing::TemporaryFolder folder;
    const auto file = folder.write("log", "one\ntwo\n");
    const auto readFrom = [&](const kelvo::RegularFile::LinePlace& from) {
        std::vector<std::string> lines;
        // Filled by the call with the place where reading really began, which shows whether it
        // resumed.
        kelvo::RegularFile::LinePlace start;
        EXPECT_FALSE(kelvo::RegularFile::readLinesFrom(file, from, 100, 1000,
                                                       [&](std::string_view line, bool) { lines.emplace_back(line); }, start));
        return std::make_pair(lines, start);
    };
    const auto [all, first] = readFrom({});
    ASSERT_EQ(all, (std::vector<std::string>{"one", "two"}));
    // "one\n" and "two\n" take 4 bytes each, so offset 8 lies just after the second line.
    const kelvo::RegularFile::LinePlace afterTwo{8, first.device, first.inode};

    folder.write("log", "one\ntwo\nthree\n");
    EXPECT_EQ(readFrom(afterTwo).first, std::vector<std::string>{"three"}) << "grown in place";
    EXPECT_EQ(readFrom(afterTwo).second.offset, 8u);
    EXPECT_EQ(readFrom({4, first.device, first.inode}).first, (std::vector<std::string>{"two", "three"}));

    // Each place breaks one condition. Offset 5 falls inside "two", 99 is beyond the 14 bytes of
    // the file, and the last has a fitting offset but the wrong inode.
    const struct {
        const char* name;
        kelvo::RegularFile::LinePlace from;
    } fromTheStart[] = {
        {"not after a line end", {5, first.device, first.inode}},
        {"past the end", {99, first.device, first.inode}},
        {"another file", {8, first.device, first.inode + 1}},
    };
    for (const auto& example : fromTheStart) {
        EXPECT_EQ(readFrom(example.from).first, (std::vector<std::string>{"one", "two", "three"})) << example.name;
        EXPECT_EQ(readFrom(example.from).second.offset, 0u) << example.name;
    }

    // "uno\ndos\n" is also 8 bytes, so the old offset fits the new file as well. Only the file's
    // identity can tell that it was replaced.
    const auto replacement = folder.write("new", "uno\ndos\ntres\n");
    fs::rename(replacement, file);
    EXPECT_EQ(readFrom(afterTwo).first, (std::vector<std::string>{"uno", "dos", "tres"})) << "replaced by a rename";
}

}  // namespace
}  // namespace kelvo
