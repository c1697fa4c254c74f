/*
 * Runs ArchiveUnpacker on small tar.gz files made in memory and written to a temporary folder.
 * unpack() returns nullopt on success and an error otherwise, and the tests check both that answer
 * and what is left on disk. One parameterised suite feeds it entries that must be refused, another
 * puts archives just at and just over the byte and entry limits. In the refusals the target folder
 * must not exist afterwards, even when earlier entries were harmless.
 */
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "KelvoPlatform/Updates/ArchiveUnpacker.hpp"
#include "TemporaryFolder.hpp"
#include "UpdateTestSupport.hpp"

namespace kelvo {
namespace {

namespace fs = std::filesystem;
using testing::ArchiveEntry;
using Kind = ArchiveEntry::Kind;

// Returns the path of the written archive. The view is built with an explicit size because
// compressed data can contain zero bytes, which would cut off a C string.
fs::path writeArchive(const testing::TemporaryFolder& folder, const std::vector<ArchiveEntry>& entries) {
    const QByteArray bytes = testing::makeTarGz(entries);
    return folder.write("update.tar.gz", std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

std::string contents(const fs::path& file) {
    std::ifstream input(file, std::ios::binary);
    std::ostringstream text;
    text << input.rdbuf();
    return text.str();
}

TEST(ArchiveUnpacker, UnpacksFilesFoldersAndInsideLinksWithTheirModes) {
    testing::TemporaryFolder folder;
    const fs::path archive = writeArchive(folder, {{"./", Kind::folder, "", 0755},
                                                   {"bin/kelvo", Kind::file, "program", 0755},
                                                   {"share/notes/a.txt", Kind::file, "notes", 0644},
                                                   {"bin/data", Kind::link, "../share/notes/a.txt"}});
    // The target doesn't exist yet; unpack() has to create it.
    const fs::path target = folder.file("out");

    ASSERT_EQ(ArchiveUnpacker::unpack(archive, target), std::nullopt);

    EXPECT_EQ(contents(target / "bin/kelvo"), "program");
    EXPECT_EQ(fs::status(target / "bin/kelvo").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
    EXPECT_EQ(fs::status(target / "share/notes/a.txt").permissions() & fs::perms::owner_exec, fs::perms::none);
    // The link must keep its relative text. Read from bin, "../share/notes/a.txt" leads to
    // share/notes/a.txt inside the target, so the next check reads "notes" through it.
    EXPECT_EQ(fs::read_symlink(target / "bin/data"), "../share/notes/a.txt");
    EXPECT_EQ(contents(target / "bin/data"), "notes");
}

// One archive that must be refused; the name becomes the suffix of the test's name.
struct RefusedArchive {
    const char* name;
    std::vector<ArchiveEntry> entries;
};

class ArchiveUnpackerRefusal : public ::testing::TestWithParam<RefusedArchive> {};

TEST_P(ArchiveUnpackerRefusal, LeavesNothingBehind) {
    testing::TemporaryFolder folder;
    const fs::path archive = writeArchive(folder, GetParam().entries);
    // The target sits one level down, so that an escape has a place to land that can be checked:
    // from versions/2, "../x" and "a/../../x" both arrive at versions/x.
    fs::create_directory(folder.file("versions"));
    const fs::path target = folder.file("versions/2");

    EXPECT_TRUE(ArchiveUnpacker::unpack(archive, target).has_value());

    // symlink_status() doesn't follow links, so even a dangling link left behind would count as
    // existing here.
    EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder.file("versions/x"))));
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder.file("x"))));
}

// In LinkClimbingThroughLink, "up/../x" inside d reads as d/x, but d/up leads to the target
// itself, so the following ".." reaches versions and the link ends at versions/x.
// LinkClimbingThroughLaterLink gets there in another order: "d/here/../../x" reads as x, yet once
// d/here points to d, the two steps up leave the target. That link comes before the one it depends
// on, so a check made as each entry arrives would still see a harmless path.
INSTANTIATE_TEST_SUITE_P(
    UnsafeEntries, ArchiveUnpackerRefusal,
    ::testing::Values(
        RefusedArchive{"ClimbingPath", {{"ok.txt", Kind::file, "a"}, {"../x", Kind::file, "escaped"}}},
        RefusedArchive{"ClimbingInside", {{"a/../../x", Kind::file, "escaped"}}},
        RefusedArchive{"AbsolutePath", {{"/etc/x", Kind::file, "escaped"}}},
        RefusedArchive{"LinkOutside", {{"a/b", Kind::link, "../../x"}}},
        RefusedArchive{"AbsoluteLink", {{"passwd", Kind::link, "/etc/passwd"}}},
        // Each target stays inside when read as text; through the other link it leaves.
        RefusedArchive{"LinkClimbingThroughLink",
                       {{"d", Kind::folder}, {"d/up", Kind::link, ".."}, {"d/out", Kind::link, "up/../x"}}},
        RefusedArchive{"LinkClimbingThroughLaterLink",
                       {{"out", Kind::link, "d/here/../../x"}, {"d", Kind::folder}, {"d/here", Kind::link, "."}}},
        RefusedArchive{"LinkLoop", {{"a", Kind::link, "b"}, {"b", Kind::link, "a"}}},
        RefusedArchive{"WriteThroughLink", {{"sub", Kind::folder}, {"l", Kind::link, "sub"}, {"l/f", Kind::file, "f"}}},
        RefusedArchive{"ReplacedByLink", {{"f", Kind::file, "f"}, {"f", Kind::link, "g"}}},
        RefusedArchive{"DeviceLikeEntry", {{"pipe", Kind::fifo}}},
        RefusedArchive{"SetUserID", {{"kelvo", Kind::file, "program", 04755}}},
        RefusedArchive{"SetGroupID", {{"kelvo", Kind::file, "program", 02755}}}),
    [](const ::testing::TestParamInfo<RefusedArchive>& info) { return std::string(info.param.name); });

// An archive with the limits it is unpacked under, given as total bytes and then number of
// entries; unpacks is the expected outcome.
struct LimitedArchive {
    const char* name;
    std::vector<ArchiveEntry> entries;
    UnpackLimits limits;
    bool unpacks;
};

class ArchiveUnpackerLimits : public ::testing::TestWithParam<LimitedArchive> {};

TEST_P(ArchiveUnpackerLimits, StopAnArchiveThatUnpacksToMore) {
    testing::TemporaryFolder folder;
    const fs::path archive = writeArchive(folder, GetParam().entries);
    const fs::path target = folder.file("out");

    // A missing error means success, so the negated has_value() is compared with unpacks. The
    // target folder must then exist exactly when unpacking succeeded.
    EXPECT_EQ(!ArchiveUnpacker::unpack(archive, target, GetParam().limits).has_value(), GetParam().unpacks);
    EXPECT_EQ(fs::exists(target), GetParam().unpacks);
}

constexpr qint64 mebibyte = 1 << 20;

// The files have no content, so the entry limit is tested without coming near the byte limit.
std::vector<ArchiveEntry> emptyFiles(int count) {
    std::vector<ArchiveEntry> entries;
    for (int index = 0; index < count; ++index) entries.push_back({"f" + std::to_string(index), Kind::file, ""});
    return entries;
}

// The limits are inclusive: 1,048,576 bytes or 10 entries pass, 11 entries don't. In
// FilesTogetherOverTheLimit the files hold 524,289 and 524,288 bytes; each fits alone, but their
// sum is one byte too many, so the count has to run across files. Zeros compress to very little,
// so the size of the archive gives no warning.
INSTANTIATE_TEST_SUITE_P(
    Bombs, ArchiveUnpackerLimits,
    ::testing::Values(
        LimitedArchive{"BytesAtTheLimit", {{"zeros", Kind::file, std::string(mebibyte, '\0')}}, {mebibyte, 10}, true},
        LimitedArchive{"OneFileOverTheLimit",
                       {{"zeros", Kind::file, std::string(8 * mebibyte, '\0')}}, {mebibyte, 10}, false},
        LimitedArchive{"FilesTogetherOverTheLimit",
                       {{"a", Kind::file, std::string(mebibyte / 2 + 1, '\0')},
                        {"b", Kind::file, std::string(mebibyte / 2, '\0')}},
                       {mebibyte, 10},
                       false},
        LimitedArchive{"EntriesAtTheLimit", emptyFiles(10), {mebibyte, 10}, true},
        LimitedArchive{"EntriesOverTheLimit", emptyFiles(11), {mebibyte, 10}, false}),
    [](const ::testing::TestParamInfo<LimitedArchive>& info) { return std::string(info.param.name); });

TEST(ArchiveUnpacker, RefusesBytesThatAreNotAnArchive) {
    testing::TemporaryFolder folder;
    const fs::path archive = folder.write("update.tar.gz", "not an archive at all");
    const fs::path target = folder.file("out");

    EXPECT_TRUE(ArchiveUnpacker::unpack(archive, target).has_value());
    EXPECT_FALSE(fs::exists(target));
}

}  // namespace
}  // namespace kelvo
