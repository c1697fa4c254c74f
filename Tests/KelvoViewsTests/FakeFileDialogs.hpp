/*
 * Replaces the file dialogs in tests, so that no window opens and a test decides the outcome in
 * advance.
 */
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "Kelvo/Views/MainWindow/FileDialogs.hpp"

namespace kelvo::test {

// Answers each dialog with the path set beforehand (none: the user cancels) and records the calls.
class FakeFileDialogs final : public FileDialogs {
public:
    // An answer stays set after use, so repeated dialogs of one kind get the same path until the
    // test changes it.
    std::optional<std::filesystem::path> saveAnswer;
    std::optional<std::filesystem::path> backupAnswer;
    std::optional<std::filesystem::path> imageAnswer;

    std::vector<std::filesystem::path> proposedNames;
    int backupDialogs = 0;
    int imageDialogs = 0;
    std::vector<std::filesystem::path> openedFolders;

    std::optional<std::filesystem::path> saveBackup(const std::filesystem::path& proposedName) override {
        // Recorded even when the answer is a cancel, so the proposed name can be checked either
        // way.
        proposedNames.push_back(proposedName);
        return saveAnswer;
    }
    std::optional<std::filesystem::path> openBackup() override {
        ++backupDialogs;
        return backupAnswer;
    }
    std::optional<std::filesystem::path> openImage() override {
        ++imageDialogs;
        return imageAnswer;
    }
    void openFolder(const std::filesystem::path& folder) override { openedFolders.push_back(folder); }
};

}  // namespace kelvo::test
