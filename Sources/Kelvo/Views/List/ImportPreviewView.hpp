#pragma once

#include <functional>

#include <QWidget>

#include "Kelvo/Views/List/ImportPreview.hpp"

namespace kelvo {

class KDialogHeader;
class KGhostButton;
class KParagraph;
class KPrimaryButton;
class KToggle;

// The sheet that shows what a backup holds before it is merged (or recovered): the same texts in
// both cases. "合并导入" passes the restore-settings choice, false when the backup has no settings.
class ImportPreviewView : public QWidget {
    Q_OBJECT

public:
    ImportPreviewView(const ImportPreview& preview, const UserDefaults& defaults, std::function<void(bool)> onImport,
                      std::function<void()> onCancel, QWidget* parent = nullptr);

    static constexpr int fixedWidth = 460;

    KDialogHeader* header() const { return header_; }
    KParagraph* summary() const { return summary_; }
    // None when the backup carries no settings.
    KToggle* restoreSettings() const { return restoreSettings_; }
    KGhostButton* cancelButton() const { return cancel_; }
    KPrimaryButton* importButton() const { return import_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr qreal titlePoints = 23;
    static constexpr qreal summaryPoints = 13;
    static constexpr qreal notePoints = 12;
    static constexpr int margin = 30;
    static constexpr int spacing = 22;

    KDialogHeader* header_;
    KParagraph* summary_;
    KToggle* restoreSettings_ = nullptr;
    KGhostButton* cancel_;
    KPrimaryButton* import_;
};

}  // namespace kelvo
