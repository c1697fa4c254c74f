#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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

}  // namespace
}  // namespace kelvo
