/*
 * Checks how the starting folder of a file dialog is picked from three candidates: the last
 * choice, the documents folder and home. Real folders are made under a temporary root, because the
 * answer depends on what exists on disk.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "Kelvo/Views/MainWindow/FileDialogStart.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

namespace fs = std::filesystem;

TEST(FileDialogStartTests, OpensWhereTheUserLastChoseElseInTheDocumentsElseAtHome) {
    testing::TemporaryFolder root;
    const fs::path home = root.path() / "home";
    const fs::path documents = home / "文档";
    const fs::path backups = home / "备份";
    fs::create_directories(documents);
    fs::create_directories(backups);
    // The unnamed stream closes at the end of this statement, so the file exists before the cases
    // run. It gives a last choice that exists but is no folder, which must fall through to the
    // documents.
    std::ofstream(home / "note.txt") << "not a folder";
    const fs::path nowhere = root.path() / "nowhere";

    const struct {
        const char* name;
        std::optional<fs::path> lastChosen;
        fs::path documents;
        fs::path expected;
    } cases[] = {
        {"the last folder", backups, documents, backups},
        {"the last folder, even without documents", backups, nowhere, backups},
        {"nothing chosen yet", std::nullopt, documents, documents},
        {"the last folder is gone", home / "removed", documents, documents},
        {"the last choice is no folder", home / "note.txt", documents, documents},
        {"no documents folder", std::nullopt, nowhere, home},
        {"neither", home / "removed", nowhere, home},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(FileDialogStart::folder(entry.lastChosen, entry.documents, home), entry.expected);
    }
}

}  // namespace
}  // namespace kelvo
