/*
 * Builds the import confirmation sheet once from a preview and reports the user's decision through
 * two callbacks. The constructor reads `preview` and `defaults` for the texts and keeps neither,
 * so the sheet does not follow later changes to them. A click on either button only runs its
 * callback; the handlers do not close the sheet.
 */
#include "Kelvo/Views/List/ImportPreviewView.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "Kelvo/Theme/Controls/KButton.hpp"
#include "Kelvo/Theme/Controls/KToggle.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/ThemeColor.hpp"
#include "Kelvo/Theme/Overlays/KDialogHeader.hpp"
#include "Kelvo/Theme/Text/KParagraph.hpp"
#include "Kelvo/Theme/Text/KText.hpp"
#include "Kelvo/Views/List/ListTexts.hpp"

namespace kelvo {

ImportPreviewView::ImportPreviewView(const ImportPreview& preview, const UserDefaults& defaults,
                                     std::function<void(bool)> onImport, std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent),
      header_(new KDialogHeader(QString::fromUtf8(ImportPreview::closeLabel),
                                new KText(QString::fromUtf8(ImportPreview::title), titlePoints, QFont::Medium,
                                          ThemeColorSlot::textPrimary))),
      summary_(new KParagraph(preview.summary(defaults), summaryPoints, QFont::Normal, ThemeColorSlot::textSecondary)),
      cancel_(new KGhostButton(QString::fromUtf8(ListTexts::importCancelButton))),
      import_(new KPrimaryButton(QString::fromUtf8(ListTexts::importButton))) {
    setObjectName(QStringLiteral("importPreview"));
    setFixedWidth(fixedWidth);
    header_->title()->setAccessibleName(QString::fromUtf8(ImportPreview::title));
    summary_->setAccessibleName(summary_->text());
    auto* note = new KParagraph(QString::fromUtf8(ImportPreview::skipNote), notePoints, QFont::Normal,
                                ThemeColorSlot::textPrimary);
    note->setAccessibleName(note->text());
    cancel_->setAccessibleName(cancel_->text());
    import_->setAccessibleName(import_->text());

    // The children are created without a parent; adding them to this layout makes the sheet their
    // owner.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(spacing);
    layout->addWidget(header_);
    layout->addWidget(summary_);
    layout->addWidget(note);
    // Without settings restoreSettings_ stays null and the column has no gap for it, so the import
    // handler has to allow for a missing toggle.
    if (preview.offersSettings()) {
        restoreSettings_ = new KToggle(QString::fromUtf8(ImportPreview::restoreSettingsLabel));
        restoreSettings_->setObjectName(QStringLiteral("restoreSettings"));
        layout->addWidget(restoreSettings_, 0, Qt::AlignLeft);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cancel_);
    buttons->addStretch(1);
    buttons->addWidget(import_);
    layout->addLayout(buttons);

    connect(cancel_, &QAbstractButton::clicked, this, [onCancel = std::move(onCancel)] {
        if (onCancel) onCancel();
    });
    connect(import_, &QAbstractButton::clicked, this, [this, onImport = std::move(onImport)] {
        // The choice is read at the click, not at construction. With no toggle the left side is
        // null and the result is false, so onImport is not asked to restore settings the backup
        // lacks.
        if (onImport) onImport(restoreSettings_ && restoreSettings_->isChecked());
    });
}

// The theme colour is looked up on each paint, so a repaint is enough to follow a theme or
// dark-mode change.
void ImportPreviewView::paintEvent(QPaintEvent*) {
    const KEnv& env = KEnv::of(this);
    QPainter(this).fillRect(rect(), themeColor(env.theme, ThemeColorSlot::background, env.dark));
}

}  // namespace kelvo
