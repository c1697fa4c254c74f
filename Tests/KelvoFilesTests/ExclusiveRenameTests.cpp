/*
 * Checks a rename that fails when the target name is taken, be it by a file or by an empty folder.
 * One staging folder goes through all the steps, so their order matters: the refused renames must
 * leave it whole for the one that succeeds.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "KelvoFiles/ExclusiveRename.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

namespace fs = std::filesystem;

TEST(ExclusiveRenameTests, TakesAFreeNameAndNeverReplacesWhatIsThere) {
    const testing::TemporaryFolder temporary;
    const fs::path staging = temporary.file(".staging");
    fs::create_directory(staging);
    temporary.write(".staging/default.store", "new");

    // A plain rename would replace an empty folder silently.
    const fs::path emptyFolder = temporary.file("store-0");
    fs::create_directory(emptyFolder);
    EXPECT_EQ(renameExclusively(staging, emptyFolder), std::errc::file_exists);
    EXPECT_TRUE(fs::is_empty(emptyFolder));
    const fs::path file = temporary.write("store-1", "kept");
    EXPECT_EQ(renameExclusively(staging, file), std::errc::file_exists);
    // The refusals must not have moved or emptied the source.
    EXPECT_TRUE(fs::exists(staging / "default.store"));

    EXPECT_FALSE(renameExclusively(staging, temporary.file("store-2")));
    EXPECT_TRUE(fs::exists(temporary.file("store-2") / "default.store"));
    EXPECT_FALSE(fs::exists(staging));
    // The source went away with the rename above, so the error is now about the missing source.
    EXPECT_EQ(renameExclusively(staging, temporary.file("store-3")), std::errc::no_such_file_or_directory);
}

}  // namespace
}  // namespace kelvo
