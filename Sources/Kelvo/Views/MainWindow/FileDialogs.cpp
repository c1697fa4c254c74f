#include "Kelvo/Views/MainWindow/FileDialogs.hpp"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "Kelvo/Services/Backup/BackupService.hpp"
#include "Kelvo/Views/MainWindow/MainWindowTexts.hpp"

namespace kelvo {

namespace {

QString backupFilter() {
    const auto filter = BackupService::nameFilter;
    return QString::fromUtf8(filter.data(), static_cast<qsizetype>(filter.size()));
}

std::optional<std::filesystem::path> chosenPath(const QString& path) {
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return std::filesystem::path(path.toStdU16String());
}

}  // namespace

DesktopFileDialogs::DesktopFileDialogs(QWidget* parent) : parent(parent) {}

QWidget* DesktopFileDialogs::owner() const { return parent ? parent : QApplication::activeWindow(); }

std::optional<std::filesystem::path> DesktopFileDialogs::saveBackup(const std::filesystem::path& proposedName) {
    QFileDialog dialog(owner());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(backupFilter());
    dialog.setDefaultSuffix(QStringLiteral("kelvo-backup"));
    dialog.selectFile(QString::fromStdU16String(proposedName.u16string()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return chosenPath(dialog.selectedFiles().constFirst());
}

std::optional<std::filesystem::path> DesktopFileDialogs::openBackup() {
    QFileDialog dialog(owner());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({backupFilter(), QString::fromUtf8(MainWindowTexts::jsonFilter)});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return chosenPath(dialog.selectedFiles().constFirst());
}

std::optional<std::filesystem::path> DesktopFileDialogs::openImage() {
    QFileDialog dialog(owner());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QString::fromUtf8(MainWindowTexts::imageFilter));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return chosenPath(dialog.selectedFiles().constFirst());
}

void DesktopFileDialogs::openFolder(const std::filesystem::path& folder) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdU16String(folder.u16string())));
}

}  // namespace kelvo
