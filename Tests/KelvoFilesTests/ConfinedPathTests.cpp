/*
 * Checks that file operations below a root folder do not follow symbolic links, wherever those
 * lead. openBeneath is tested first, with its two ways of resolving a path, then the operations of
 * ConfinedPath. A fixture builds a root full of links beside an outside folder, and comparing that
 * folder before and after shows whether anything reached through. The root itself is the
 * exception: it may be a link, and the confinement starts below it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>

#include "FileMode.hpp"
#include "KelvoFiles/ConfinedPath.hpp"
#include "KelvoFiles/OpenBeneath.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

namespace fs = std::filesystem;

using testing::fileMode;

// A file that cannot be opened reads as empty, so callers compare with contents that are not
// empty.
std::string contentsOf(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}

// A root holding links of every kind a sync service may carry in, and a folder beside it that they
// point into.
struct LinkedRoot {
    // Declared first because the two paths below are built from it; members are initialised in
    // this order, and the folder is removed last.
    testing::TemporaryFolder temporary;
    fs::path root = temporary.path() / "root";
    fs::path outside = temporary.path() / "outside";

    LinkedRoot() {
        fs::create_directories(root / "folder");
        fs::create_directories(outside);
        std::ofstream(root / "folder/file") << "inside";
        std::ofstream(outside / "secret") << "outside";
        fs::create_symlink(outside / "secret", root / "folder/linkToFile");
        fs::create_directory_symlink(outside, root / "linkToFolder");
        // The target does not exist yet. A write that followed this link would create outside/new,
        // and the comparison of the outside folder would show it.
        fs::create_symlink(outside / "new", root / "dangling");
        // This link stays inside the root and is refused all the same: the rule is about links,
        // not about where they end.
        fs::create_symlink("file", root / "folder/linkInside");
    }

    // Every name below the outside folder, files with their bytes.
    std::map<std::string, std::string> outsideNow() const {
        // Keyed by relative name, so two snapshots compare with one ==. Anything but a regular
        // file is entered with empty contents, which still shows that it appeared or vanished.
        std::map<std::string, std::string> entries;
        for (const auto& item : fs::recursive_directory_iterator(outside)) {
            const std::string name = item.path().lexically_relative(outside).string();
            entries[name] = item.is_regular_file() ? contentsOf(item.path()) : "";
        }
        return entries;
    }
};

TEST(OpenBeneath, noLinkOnTheWayIsFollowedInEitherWayOfResolving) {
    struct Row {
        const char* relative;
        int flags;
        // The zero value serves as the mark for success and is translated before comparing.
        std::errc expected;  // std::errc() for an opened file
    };
    // The empty path opens the root itself. Names with "." or ".." and absolute paths are an
    // invalid argument even when they would end inside, as "folder/../folder/file" does, while a
    // link gives the error for too many link levels whether it is the last name or one on the way.
    const std::vector<Row> rows{
        {"folder/file", O_RDONLY, std::errc()},
        {"", O_RDONLY | O_DIRECTORY, std::errc()},
        {"folder", O_PATH | O_DIRECTORY, std::errc()},
        {"folder/linkToFile", O_RDONLY, std::errc::too_many_symbolic_link_levels},
        {"folder/linkInside", O_RDONLY, std::errc::too_many_symbolic_link_levels},
        {"linkToFolder", O_RDONLY | O_DIRECTORY, std::errc::too_many_symbolic_link_levels},
        {"linkToFolder", O_PATH | O_DIRECTORY, std::errc::too_many_symbolic_link_levels},
        {"linkToFolder/secret", O_RDONLY, std::errc::too_many_symbolic_link_levels},
        {"linkToFolder/new", O_WRONLY | O_CREAT, std::errc::too_many_symbolic_link_levels},
        {"dangling", O_WRONLY | O_CREAT, std::errc::too_many_symbolic_link_levels},
        {"../outside/secret", O_RDONLY, std::errc::invalid_argument},
        {"folder/../folder/file", O_RDONLY, std::errc::invalid_argument},
        {"./folder/file", O_RDONLY, std::errc::invalid_argument},
        {"/etc/hostname", O_RDONLY, std::errc::invalid_argument},
    };
    // One root serves all rows and both ways of resolving, so no row may change it.
    const LinkedRoot linked;
    const auto outsideBefore = linked.outsideNow();
    const FileDescriptor root(::open(linked.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(root.isOpen());
    for (const BeneathResolution resolution : {BeneathResolution::kernel, BeneathResolution::stepwise}) {
        SCOPED_TRACE(resolution == BeneathResolution::kernel ? "by the kernel" : "a name at a time");
        // Probes whether this way of resolving is available at all, by opening the root. Where the
        // system lacks or forbids it, its rows are skipped, since each of them would give that
        // same error.
        const std::error_code support = openBeneath(root.get(), "", O_PATH, 0, resolution).error;
        if (support == std::errc::function_not_supported || support == std::errc::operation_not_permitted) continue;
        for (const Row& row : rows) {
            SCOPED_TRACE(row.relative);
            // The mode 0600 matters just for the rows with O_CREAT, which are expected to fail
            // before creating anything.
            const OpenedFile opened = openBeneath(root.get(), row.relative, row.flags, 0600, resolution);
            // Success needs the default error_code. make_error_code(std::errc()) also has the
            // value 0 but belongs to the generic category, and two codes are equal when both value
            // and category match.
            const std::error_code expected =
                row.expected == std::errc() ? std::error_code() : std::make_error_code(row.expected);
            EXPECT_EQ(opened.error, expected);
            // An error and an open descriptor exclude each other, so a refusal must not hand back
            // a usable file.
            EXPECT_EQ(opened.descriptor.isOpen(), row.expected == std::errc());
        }
    }
    EXPECT_EQ(linked.outsideNow(), outsideBefore);
}

TEST(ConfinedPath, everyOperationRefusesALinkOnTheWayAndLeavesWhatItPointsToAlone) {
    using Operation = std::function<std::error_code(const ConfinedPath& root)>;
    // Each operation takes the root and returns its error, so one loop can judge them alike. A new
    // operation on ConfinedPath belongs in this table.
    const std::vector<std::pair<const char*, Operation>> rows{
        {"read a linked file", [](const auto& r) { return (r / "folder/linkToFile").read(100).error; }},
        {"read in a linked folder", [](const auto& r) { return (r / "linkToFolder/secret").read(100).error; }},
        {"write in a linked folder", [](const auto& r) { return (r / "linkToFolder/new").writeAtomically("x"); }},
        {"write over a link", [](const auto& r) { return (r / "folder/linkToFile").writeAtomically("x"); }},
        {"write over a dangling link", [](const auto& r) { return (r / "dangling").writeAtomically("x"); }},
        {"make folders in a linked folder", [](const auto& r) { return (r / "linkToFolder/a/b").createFolders(); }},
        {"make a linked folder", [](const auto& r) { return (r / "linkToFolder").createFolders(); }},
        {"list a linked folder",
         [](const auto& r) {
             // list() returns entries and reports failure through its argument; the entries do not
             // matter here.
             std::error_code error;
             (r / "linkToFolder").list(error);
             return error;
         }},
        {"status in a linked folder",
         [](const auto& r) {
             struct stat status {};
             // The status of a file behind a linked folder would already tell something about the
             // outside, so asking for it is refused like reading.
             return (r / "linkToFolder/secret").status(status);
         }},
        {"rename into a linked folder",
         [](const auto& r) { return (r / "folder/file").renameTo(r / "linkToFolder/moved"); }},
        {"rename out of a linked folder",
         [](const auto& r) { return (r / "linkToFolder/secret").renameTo(r / "taken"); }},
        {"remove in a linked folder", [](const auto& r) { return (r / "linkToFolder/secret").remove(); }},
        {"open for appending through a link",
         [](const auto& r) { return (r / "folder/linkToFile").open(O_WRONLY | O_APPEND).error; }},
    };
    for (const auto& [operation, run] : rows) {
        SCOPED_TRACE(operation);
        // A fresh root for each operation, so that one which wrongly changes something cannot
        // spoil the next.
        const LinkedRoot linked;
        const auto outsideBefore = linked.outsideNow();
        // The links are met while the operation runs; opening the root does not look for them.
        EXPECT_EQ(run(ConfinedPath::openRoot(linked.root)), std::errc::too_many_symbolic_link_levels);
        EXPECT_EQ(linked.outsideNow(), outsideBefore);
        EXPECT_TRUE(fs::is_symlink(linked.root / "dangling")) << "a link is refused, not replaced";
        EXPECT_TRUE(fs::is_symlink(linked.root / "folder/linkToFile"));
        // For the rename into a linked folder this shows that the source is still in place after
        // the refusal.
        EXPECT_EQ(contentsOf(linked.root / "folder/file"), "inside");
    }
}

// A refusal carries an error code but no path, so firstLink() is what lets a caller name the link
// to the user.
TEST(ConfinedPath, theLinkAnOperationWasRefusedForIsFoundAndListingsShowLinksAsLinks) {
    const LinkedRoot linked;
    const ConfinedPath root = ConfinedPath::openRoot(linked.root);
    // The answer is the full path of the link itself, not of the file asked for behind it.
    EXPECT_EQ((root / "linkToFolder/secret").firstLink(), linked.root / "linkToFolder");
    EXPECT_EQ((root / "folder/linkToFile").firstLink(), linked.root / "folder/linkToFile");
    EXPECT_EQ((root / "folder/file").firstLink(), std::nullopt);
    // A missing name on the way is no link, so the search ends without a result instead of an
    // error.
    EXPECT_EQ((root / "folder/missing/deeper").firstLink(), std::nullopt);

    std::error_code error;
    std::map<std::string, std::string> kinds;
    for (const auto& entry : (root / "folder").list(error)) {
        // linkToFile points to a regular file, so a listing that followed links would call it a
        // file.
        kinds[entry.name] = entry.isLink() ? "link" : entry.isFile() ? "file" : entry.isFolder() ? "folder" : "other";
    }
    EXPECT_FALSE(error);
    const std::map<std::string, std::string> expected{{"file", "file"}, {"linkInside", "link"}, {"linkToFile", "link"}};
    EXPECT_EQ(kinds, expected);
}

// Opening through the link puts everything in the folder it points to, which is why the modes are
// checked under chosen.
TEST(ConfinedPath, filesAndFoldersBelowARootThatIsItselfALinkAreMadePrivateAndReadBack) {
    const testing::TemporaryFolder temporary;
    fs::create_directories(temporary.path() / "chosen");
    fs::create_directory_symlink(temporary.path() / "chosen", temporary.path() / "root");
    const ConfinedPath root = ConfinedPath::openRoot(temporary.path() / "root");

    // Makes the missing parent as well, and both folders get mode 0700.
    EXPECT_FALSE((root / "a/b").createFolders());
    EXPECT_FALSE((root / "a/b").createFolders());  // again: nothing to do
    EXPECT_EQ(fileMode(temporary.path() / "chosen/a"), 0700u);
    EXPECT_EQ(fileMode(temporary.path() / "chosen/a/b"), 0700u);
    EXPECT_FALSE((root / "a/b/file").writeAtomically("first"));
    // The second write meets an existing file, so this covers replacing as well as creating.
    EXPECT_FALSE((root / "a/b/file").writeAtomically("second"));
    EXPECT_EQ(fileMode(temporary.path() / "chosen/a/b/file"), 0600u);
    EXPECT_EQ((root / "a/b/file").read(100).bytes, "second");
    EXPECT_EQ(std::distance(fs::directory_iterator(temporary.path() / "chosen/a/b"), fs::directory_iterator()), 1)
        << "no temporary file is left";

    EXPECT_FALSE((root / "a/b/file").renameTo(root / "a/moved"));
    EXPECT_EQ((root / "a/moved").read(100).bytes, "second");
    EXPECT_FALSE((root / "a/moved").remove());
    // After the removal, reading reports a missing file rather than empty bytes.
    EXPECT_EQ((root / "a/moved").read(100).error, std::errc::no_such_file_or_directory);

    std::ofstream(temporary.path() / "notAFolder") << "x";
    // openRoot() returns a path even for a root that cannot be used; the error comes from the
    // first operation on it.
    EXPECT_EQ(ConfinedPath::openRoot(temporary.path() / "notAFolder").read(10).error, std::errc::not_a_directory);
    // Writing does not create a missing root, so a folder that has gone away is reported to the
    // caller.
    EXPECT_EQ((ConfinedPath::openRoot(temporary.path() / "missing") / "file").writeAtomically("x"),
              std::errc::no_such_file_or_directory);
}

}  // namespace
}  // namespace kelvo
