#pragma once

#include <functional>

#include <QLabel>
#include <QWidget>

#include "Kelvo/Views/List/ListTexts.hpp"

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

    static constexpr const char* title = ListTexts::recoveryTitle;
    static constexpr const char* explanation = ListTexts::recoveryExplanation;

    QLabel* errorText() const { return error_; }
    KPrimaryButton* restoreButton() const { return restore_; }
    KGhostButton* folderButton() const { return folder_; }

private:
    static constexpr qreal titlePoints = 23;
    static constexpr qreal bodyPoints = 13;
    static constexpr int margin = 40;
    static constexpr int spacing = 18;

    QLabel* error_;
    KPrimaryButton* restore_;
    KGhostButton* folder_;
};

}  // namespace kelvo
