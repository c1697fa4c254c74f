#pragma once

#include <filesystem>
#include <optional>

#include <QString>

class QFileDialog;
class QWidget;

namespace kelvo {

// The file dialogs and the folder opener the views ask the user through. Each dialog answers the
// chosen path, or nothing when the user cancels. Tests give a fake that answers without a screen.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;

    // Where to write a backup, starting from the proposed file name.
    virtual std::optional<std::filesystem::path> saveBackup(const std::filesystem::path& proposedName) = 0;
    // One backup (or JSON) file to read.
    virtual std::optional<std::filesystem::path> openBackup() = 0;
    // One picture to crop into a day's icon.
    virtual std::optional<std::filesystem::path> openImage() = 0;
    // Shows the folder in the desktop's file manager; whether it could is not the caller's concern.
    virtual void openFolder(const std::filesystem::path& folder) = 0;
};

// The desktop's own dialogs, parented to the given window (which outlives this object), or to the
// active window when none is given. Each opens where the last one chose a file (FileDialogStart).
class DesktopFileDialogs final : public FileDialogs {
public:
    explicit DesktopFileDialogs(QWidget* parent);

    std::optional<std::filesystem::path> saveBackup(const std::filesystem::path& proposedName) override;
    std::optional<std::filesystem::path> openBackup() override;
    std::optional<std::filesystem::path> openImage() override;
    void openFolder(const std::filesystem::path& folder) override;

private:
    QWidget* owner() const;
    // Opens the dialog where FileDialogStart says, with `proposedName` filled in when there is one.
    std::optional<std::filesystem::path> run(QFileDialog& dialog, const QString& proposedName = {});

    QWidget* parent;
    std::optional<std::filesystem::path> lastFolder;
};

}  // namespace kelvo
