/*
 * Runs the backup and image dialogs modally and turns the user's choice into a filesystem path.
 * The three dialog methods set the mode, filters and suffix, then hand the dialog to run(), which
 * picks the start folder, blocks until the user answers and remembers the folder of an accepted
 * file. That memory is shared, so a picture chosen in one folder makes the next backup dialog
 * start there too. It is held in the object and is gone with it.
 */
#include "Kelvo/Views/MainWindow/FileDialogs.hpp"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "Kelvo/Services/Backup/BackupService.hpp"
#include "Kelvo/Views/MainWindow/FileDialogStart.hpp"
#include "Kelvo/Views/MainWindow/MainWindowTexts.hpp"

namespace kelvo {

namespace {

QString backupFilter() {
    const auto filter = BackupService::nameFilter;
    return QString::fromUtf8(filter.data(), static_cast<qsizetype>(filter.size()));
}

// UTF-16 in both directions keeps non-ASCII names whole, whatever narrow encoding the platform
// uses.
std::filesystem::path pathOf(const QString& path) { return std::filesystem::path(path.toStdU16String()); }

QString textOf(const std::filesystem::path& path) { return QString::fromStdU16String(path.u16string()); }

}  // namespace

DesktopFileDialogs::DesktopFileDialogs(QWidget* parent) : parent(parent) {}

QWidget* DesktopFileDialogs::owner() const { return parent ? parent : QApplication::activeWindow(); }

// Nothing comes back for a cancelled dialog, an empty selection or an empty name, and lastFolder
// then keeps its value. An accepted /a/b/c.json sets it to /a/b.
std::optional<std::filesystem::path> DesktopFileDialogs::run(QFileDialog& dialog, const QString& proposedName) {
    const auto documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    dialog.setDirectory(textOf(FileDialogStart::folder(lastFolder, pathOf(documents), pathOf(QDir::homePath()))));
    if (!proposedName.isEmpty()) dialog.selectFile(proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const QString chosen = dialog.selectedFiles().constFirst();
    if (chosen.isEmpty()) return std::nullopt;
    lastFolder = pathOf(chosen).parent_path();
    return pathOf(chosen);
}

std::optional<std::filesystem::path> DesktopFileDialogs::saveBackup(const std::filesystem::path& proposedName) {
    QFileDialog dialog(owner());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(backupFilter());
    // Qt appends this when the typed name has no suffix: trip becomes trip.kelvo-backup.
    dialog.setDefaultSuffix(QStringLiteral("kelvo-backup"));
    return run(dialog, textOf(proposedName));
}

std::optional<std::filesystem::path> DesktopFileDialogs::openBackup() {
    QFileDialog dialog(owner());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({backupFilter(), QString::fromUtf8(MainWindowTexts::jsonFilter)});
    return run(dialog);
}

std::optional<std::filesystem::path> DesktopFileDialogs::openImage() {
    QFileDialog dialog(owner());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QString::fromUtf8(MainWindowTexts::imageFilter));
    return run(dialog);
}

void DesktopFileDialogs::openFolder(const std::filesystem::path& folder) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(textOf(folder)));
}

}  // namespace kelvo
