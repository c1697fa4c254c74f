#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/stat.h>

#include "KelvoFiles/AtomicFile.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

namespace fs = std::filesystem;

TEST(AtomicFileTests, ReplacesTheWholeFileWithAPrivateOneAndLeavesNoTemporaryBehind) {
    const testing::TemporaryFolder temporary;
    const fs::path& folder = temporary.path();
    const fs::path file = folder / "pending.json";
    std::ofstream(file) << "an older and much longer content";
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);

    EXPECT_FALSE(AtomicFile::write(file, "new"));

    std::ifstream stream(file, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>()), "new");
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST(AtomicFileTests, AFailedWriteSaysWhyAndChangesNothing) {
    const testing::TemporaryFolder temporary;
    const fs::path& folder = temporary.path();
    EXPECT_EQ(AtomicFile::write(folder / "missing" / "file.json", "x"), std::errc::no_such_file_or_directory);

    // A folder in the file's place cannot be replaced by a file.
    fs::create_directories(folder / "taken");
    EXPECT_TRUE(AtomicFile::write(folder / "taken", "x"));
    EXPECT_TRUE(fs::is_directory(folder / "taken"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace kelvo
