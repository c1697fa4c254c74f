/*
 * Checks that AtomicFile puts new bytes in a file's place as a whole, with mode 0600, and leaves
 * no temporary file beside it. One entry point replaces the path it is given; the other first
 * follows symbolic links and replaces the file at their end. Both return an error code, which is
 * false on success, and the tests count folder entries to see that a failure or a success leaves
 * nothing extra.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "FileMode.hpp"
#include "KelvoFiles/AtomicFile.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

namespace fs = std::filesystem;

TEST(AtomicFileTests, ReplacesTheWholeFileWithAPrivateOneAndLeavesNoTemporaryBehind) {
    const testing::TemporaryFolder temporary;
    const fs::path& folder = temporary.path();
    const fs::path file = folder / "pending.json";
    // Longer than the new content, so bytes written over it without shortening the file would
    // leave a tail.
    std::ofstream(file) << "an older and much longer content";
    // Readable by others at first, so the private mode found below cannot be left over from the
    // old file.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);

    EXPECT_FALSE(AtomicFile::write(file, "new"));

    std::ifstream stream(file, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>()), "new");
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    // The mask drops the file type bits and keeps the permissions along with the set-id and sticky
    // bits.
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST(AtomicFileTests, AFailedWriteSaysWhyAndChangesNothing) {
    const testing::TemporaryFolder temporary;
    const fs::path& folder = temporary.path();
    // The missing parent folder is reported, not created; the count at the end would show it.
    EXPECT_EQ(AtomicFile::write(folder / "missing" / "file.json", "x"), std::errc::no_such_file_or_directory);

    // A folder in the file's place cannot be replaced by a file.
    fs::create_directories(folder / "taken");
    EXPECT_TRUE(AtomicFile::write(folder / "taken", "x"));
    EXPECT_TRUE(fs::is_directory(folder / "taken"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// Counts direct entries, links included, without going into subfolders.
std::size_t entryCount(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// Settings kept as links, as dotfile managers keep them: the link stays, the file it leads to
// takes the bytes.
TEST(AtomicFileTests, WritingThroughLinksReplacesTheFileTheyLeadToAndKeepsEveryLink) {
    struct Case {
        const char* name;
        // The link's path starts at the temporary folder, but its text is resolved from the folder
        // holding the link, hence the "../".
        std::vector<std::pair<std::string, std::string>> links;  // link, the text it holds
        const char* target;
        bool targetExists;
    };
    // Stands in for the target's full path, which is not known until each case has made its
    // temporary folder.
    const std::string absolute = "(absolute)";
    const std::vector<Case> cases = {
        {"relative", {{"settings/defaults.json", "../dotfiles/defaults.json"}}, "dotfiles/defaults.json", true},
        {"absolute", {{"settings/defaults.json", absolute}}, "dotfiles/defaults.json", true},
        {"chain",
         {{"settings/defaults.json", "../dotfiles/current.json"}, {"dotfiles/current.json", "defaults.json"}},
         "dotfiles/defaults.json",
         true},
        {"leading nowhere yet",
         {{"settings/defaults.json", "../dotfiles/defaults.json"}},
         "dotfiles/defaults.json",
         false},
        {"no link", {}, "settings/defaults.json", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testing::TemporaryFolder temporary;
        fs::create_directories(temporary.file("settings"));
        fs::create_directories(temporary.file("dotfiles"));
        const fs::path target = temporary.file(c.target);
        // Without this file the link dangles, and the write has to create what it leads to.
        if (c.targetExists) std::ofstream(target) << "an older and much longer content";
        for (const auto& [link, text] : c.links) {
            fs::create_symlink(text == absolute ? target : fs::path(text), temporary.file(link));
        }

        EXPECT_FALSE(AtomicFile::writeThroughLinks(temporary.file("settings/defaults.json"), "new"));

        for (const auto& [link, text] : c.links) {
            ASSERT_TRUE(fs::is_symlink(temporary.file(link)));
            // Reads the text stored in the link, so a link rewritten to another path with the same
            // end would fail too.
            EXPECT_EQ(fs::read_symlink(temporary.file(link)), text == absolute ? target : fs::path(text));
        }
        std::ifstream stream(target, std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>()), "new");
        EXPECT_EQ(testing::fileMode(target), 0600u);
        // Each link plus the one target. The chain has one entry in settings and two in dotfiles:
        // 1 + 2 = 2 + 1. A temporary file left in either folder would raise the sum.
        EXPECT_EQ(entryCount(temporary.file("settings")) + entryCount(temporary.file("dotfiles")),
                  c.links.size() + 1);
    }
}

TEST(AtomicFileTests, LinksThatLeadNowhereWritableAreAFailureThatChangesNothing) {
    const testing::TemporaryFolder temporary;
    // The two links lead to each other, so following them has no end and must stop with an error.
    fs::create_symlink("b.json", temporary.file("a.json"));
    fs::create_symlink("a.json", temporary.file("b.json"));
    EXPECT_EQ(AtomicFile::writeThroughLinks(temporary.file("a.json"), "x"), std::errc::too_many_symbolic_link_levels);

    // Here the folder of the target is missing, not just the file, and following a link does not
    // create folders.
    fs::create_symlink("missing/defaults.json", temporary.file("c.json"));
    EXPECT_EQ(AtomicFile::writeThroughLinks(temporary.file("c.json"), "x"), std::errc::no_such_file_or_directory);

    // The three links and nothing else: no temporary file and no folder named missing.
    EXPECT_EQ(entryCount(temporary.path()), 3u);
    EXPECT_TRUE(fs::is_symlink(temporary.file("a.json")) && fs::is_symlink(temporary.file("c.json")));
}

}  // namespace
}  // namespace kelvo
