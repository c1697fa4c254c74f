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
    const fs::path target = folder.file("out");

    ASSERT_EQ(ArchiveUnpacker::unpack(archive, target), std::nullopt);

    EXPECT_EQ(contents(target / "bin/kelvo"), "program");
    EXPECT_EQ(fs::status(target / "bin/kelvo").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
    EXPECT_EQ(fs::status(target / "share/notes/a.txt").permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_EQ(fs::read_symlink(target / "bin/data"), "../share/notes/a.txt");
    EXPECT_EQ(contents(target / "bin/data"), "notes");
}

struct RefusedArchive {
    const char* name;
    std::vector<ArchiveEntry> entries;
};

class ArchiveUnpackerRefusal : public ::testing::TestWithParam<RefusedArchive> {};

TEST_P(ArchiveUnpackerRefusal, LeavesNothingBehind) {
    testing::TemporaryFolder folder;
    const fs::path archive = writeArchive(folder, GetParam().entries);
    fs::create_directory(folder.file("versions"));
    const fs::path target = folder.file("versions/2");

    EXPECT_TRUE(ArchiveUnpacker::unpack(archive, target).has_value());

    EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder.file("versions/x"))));
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder.file("x"))));
}

INSTANTIATE_TEST_SUITE_P(
    UnsafeEntries, ArchiveUnpackerRefusal,
    ::testing::Values(
        RefusedArchive{"ClimbingPath", {{"ok.txt", Kind::file, "a"}, {"../x", Kind::file, "escaped"}}},
        RefusedArchive{"ClimbingInside", {{"a/../../x", Kind::file, "escaped"}}},
        RefusedArchive{"AbsolutePath", {{"/etc/x", Kind::file, "escaped"}}},
        RefusedArchive{"LinkOutside", {{"a/b", Kind::link, "../../x"}}},
        RefusedArchive{"AbsoluteLink", {{"passwd", Kind::link, "/etc/passwd"}}},
        RefusedArchive{"WriteThroughLink", {{"sub", Kind::folder}, {"l", Kind::link, "sub"}, {"l/f", Kind::file, "f"}}},
        RefusedArchive{"ReplacedByLink", {{"f", Kind::file, "f"}, {"f", Kind::link, "g"}}},
        RefusedArchive{"DeviceLikeEntry", {{"pipe", Kind::fifo}}},
        RefusedArchive{"SetUserID", {{"kelvo", Kind::file, "program", 04755}}},
        RefusedArchive{"SetGroupID", {{"kelvo", Kind::file, "program", 02755}}}),
    [](const ::testing::TestParamInfo<RefusedArchive>& info) { return std::string(info.param.name); });

TEST(ArchiveUnpacker, RefusesBytesThatAreNotAnArchive) {
    testing::TemporaryFolder folder;
    const fs::path archive = folder.write("update.tar.gz", "not an archive at all");
    const fs::path target = folder.file("out");

    EXPECT_TRUE(ArchiveUnpacker::unpack(archive, target).has_value());
    EXPECT_FALSE(fs::exists(target));
}

}  // namespace
}  // namespace kelvo
