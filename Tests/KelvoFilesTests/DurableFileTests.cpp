/*
 * Checks a writer that builds a file piece by piece: open in the constructor, append for each
 * piece, then finish, with an error code that is false on success. The tests read the file back
 * through contents() and compare its bytes and mode. An open error sticks: the later calls return
 * that same error and leave the file alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "FileMode.hpp"
#include "KelvoFiles/DurableFile.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}

TEST(DurableFileTests, PiecesSmallAndLargerThanTheBufferArriveInOrderInAPrivateFile) {
    const testing::TemporaryFolder temporary;
    const fs::path file = temporary.file("archive.json");
    // 3 << 20 is 3,145,728 bytes, so one append carries far more than its neighbours, the first of
    // which is a single byte.
    const std::string large(3 << 20, 'x');
    std::string expected;
    {
        DurableFile writer(file);
        // An open error would come back from each later call, so the test stops here.
        ASSERT_FALSE(writer.openError());
        for (const std::string& piece : {std::string("{"), large, std::string(900'000, 'y'), std::string(300'000, 'z'),
                                         std::string("}")}) {
            EXPECT_FALSE(writer.append(piece));
            expected += piece;
        }
        EXPECT_FALSE(writer.finish());
    }
    EXPECT_EQ(contents(file), expected);
    EXPECT_EQ(testing::fileMode(file), 0600u);
    EXPECT_FALSE(DurableFile::syncFolder(temporary.path()));
}

TEST(DurableFileTests, AFileAlreadyThereIsNeverReused) {
    const testing::TemporaryFolder temporary;
    const fs::path file = temporary.write("archive.json", "kept");
    DurableFile writer(file);
    EXPECT_EQ(writer.openError(), std::errc::file_exists);
    EXPECT_EQ(writer.append("new"), std::errc::file_exists);
    EXPECT_EQ(writer.finish(), std::errc::file_exists);
    EXPECT_EQ(contents(file), "kept");
    EXPECT_EQ(DurableFile::syncFolder(temporary.file("missing")), std::errc::no_such_file_or_directory);
}

}  // namespace
}  // namespace kelvo
