/*
 * Checks that missing folders on a path are created with mode 0700, while folders already there
 * keep theirs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "FileMode.hpp"
#include "KelvoFiles/PrivateFolders.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

namespace fs = std::filesystem;

using testing::fileMode;

TEST(PrivateFoldersTests, PrivateFoldersAreMadeWithoutLoosening) {
    const testing::TemporaryFolder temporary;
    const fs::path& root = temporary.path();
    fs::create_directories(root / "shared");
    // 0700 for the owner plus 0040 and 0010 for the group gives 0750, which create must neither
    // widen nor narrow.
    fs::permissions(root / "shared", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_FALSE(PrivateFolders::create(root / "shared/a/b"));
    EXPECT_EQ(fileMode(root / "shared"), 0750u);
    EXPECT_EQ(fileMode(root / "shared/a"), 0700u);
    EXPECT_EQ(fileMode(root / "shared/a/b"), 0700u);
    EXPECT_FALSE(PrivateFolders::create(root / "shared/a/b"));  // again: nothing to do

    std::ofstream(root / "file") << "x";
    // A file stands where a parent folder is needed.
    EXPECT_EQ(PrivateFolders::create(root / "file/sub"), std::errc::not_a_directory);
}

}  // namespace
}  // namespace kelvo
