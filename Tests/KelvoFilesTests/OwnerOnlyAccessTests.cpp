/*
 * Checks two ways to keep a file to its owner: narrowing the mode of something that exists, and
 * creating a new empty file with the narrow mode. Both are tried against symbolic links and must
 * leave the link's target alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "FileMode.hpp"
#include "KelvoFiles/OwnerOnlyAccess.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

namespace fs = std::filesystem;

using testing::fileMode;

TEST(OwnerOnlyAccessTests, GroupAndOtherAccessGoesFromFilesAndFoldersButNotThroughLinks) {
    const testing::TemporaryFolder temporary;
    const fs::path& root = temporary.path();
    std::ofstream(root / "store") << "x";
    fs::create_directories(root / "folder");
    std::ofstream(root / "shared") << "y";
    fs::create_symlink(root / "shared", root / "link");
    // Only the owner's bits should remain: 0664 becomes 0600 and 0755 becomes 0700, so the folder
    // keeps its execute bit.
    fs::permissions(root / "store", static_cast<fs::perms>(0664));
    fs::permissions(root / "folder", static_cast<fs::perms>(0755));
    fs::permissions(root / "shared", static_cast<fs::perms>(0644));

    EXPECT_FALSE(restrictToOwner(root / "store"));
    EXPECT_FALSE(restrictToOwner(root / "folder"));
    EXPECT_EQ(restrictToOwner(root / "link"), std::errc::invalid_argument);
    EXPECT_EQ(restrictToOwner(root / "missing"), std::errc::no_such_file_or_directory);

    EXPECT_EQ(fileMode(root / "store"), 0600u);
    EXPECT_EQ(fileMode(root / "folder"), 0700u);
    EXPECT_EQ(fileMode(root / "shared"), 0644u) << "a link's file is not ours to change";
    EXPECT_FALSE(restrictToOwner(root / "store")) << "again: nothing to do";
}

TEST(OwnerOnlyAccessTests, ANewFileIsOwnerOnlyFromTheStartAndNothingThereIsTouched) {
    const testing::TemporaryFolder temporary;
    const fs::path& root = temporary.path();
    // With a mask of 0 the kernel strips no bits, so the mode seen later comes from
    // createOwnerOnly alone. The mask belongs to the whole process and has to be put back before
    // the test ends.
    const mode_t previous = ::umask(0);
    std::ofstream(root / "kept") << "bytes";
    fs::permissions(root / "kept", static_cast<fs::perms>(0644));
    // The target does not exist, so following the link would create it and show up below.
    fs::create_symlink(root / "target", root / "link");

    EXPECT_FALSE(createOwnerOnly(root / "new.store"));
    EXPECT_EQ(createOwnerOnly(root / "kept"), std::errc::file_exists);
    EXPECT_EQ(createOwnerOnly(root / "link"), std::errc::file_exists);
    ::umask(previous);

    EXPECT_EQ(fileMode(root / "new.store"), 0600u) << "even with no umask to narrow it";
    EXPECT_EQ(fs::file_size(root / "new.store"), 0u);
    EXPECT_EQ(fileMode(root / "kept"), 0644u);
    // "bytes" is 5 long: the refused call has not truncated it.
    EXPECT_EQ(fs::file_size(root / "kept"), 5u);
    EXPECT_FALSE(fs::exists(root / "target")) << "a link is not followed";
}

}  // namespace
}  // namespace kelvo
