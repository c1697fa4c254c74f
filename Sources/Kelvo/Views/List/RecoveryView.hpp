#pragma once

#include <functional>

#include <QLabel>
#include <QWidget>

namespace kelvo {

class KGhostButton;
class KPrimaryButton;

// The page shown while the store could not be opened: what happened, the failure's text (which the
// user can select and copy) and the way out, a recovery from a backup.
class RecoveryView : public QWidget {
    Q_OBJECT

public:
    RecoveryView(const QString& error, std::function<void()> importBackup, std::function<void()> openDataFolder,
                 QWidget* parent = nullptr);

    static constexpr const char* title = "日子还在，先恢复数据";
    static constexpr const char* explanation = "当前数据库未能打开。原文件保留在应用支持目录，修复之前不会写入或覆盖它。";

    QLabel* errorText() const { return error_; }
    KPrimaryButton* restoreButton() const { return restore_; }
    KGhostButton* folderButton() const { return folder_; }

private:
    QLabel* error_;
    KPrimaryButton* restore_;
    KGhostButton* folder_;
};

}  // namespace kelvo
