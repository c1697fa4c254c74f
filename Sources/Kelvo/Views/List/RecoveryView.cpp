/*
 * Builds the whole page once, in the constructor: a heading, an explanation, the failure's text
 * and two buttons in one column. The page does no backup work itself; a click runs the function
 * the caller passed in, and an empty function makes the click do nothing. The failure's text sits
 * in a label of its own kind, which fetches font and colour from the theme while it paints.
 */
#include "Kelvo/Views/List/RecoveryView.hpp"

#include <QEvent>
#include <QVBoxLayout>

#include "Kelvo/Theme/Controls/KButton.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/ThemeColor.hpp"
#include "Kelvo/Theme/Text/KParagraph.hpp"
#include "Kelvo/Theme/Text/KText.hpp"
#include "Kelvo/Theme/Text/KTypography.hpp"

namespace kelvo {
namespace {

// A label the user can select and copy from, in the theme's secondary text look; it takes the
// theme again whenever it is painted, since the kit repaints on a change of look.
class SelectableText : public QLabel {
public:
    explicit SelectableText(const QString& text) : QLabel(text) {
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setWordWrap(true);
        // Must follow the interaction flags: setting keyboard selection gives a QLabel click focus
        // only, and strong focus lets Tab reach it as well.
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::IBeamCursor);
        setAccessibleName(text);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        const KEnv& env = KEnv::of(this);
        const QFont font = KTypography::font(KTypography::scaled(env.theme, points));
        const QColor color = themeColor(env.theme, ThemeColorSlot::textSecondary, env.dark);
        // Only a change is applied, so the repaint it asks for finds nothing more to do.
        if (this->font() != font) setFont(font);
        // Only WindowText is compared, though two roles are set; they are written together, so one
        // stands for both.
        if (palette().color(QPalette::WindowText) != color) {
            QPalette next = palette();
            next.setColor(QPalette::WindowText, color);
            next.setColor(QPalette::Text, color);
            setPalette(next);
        }
        QLabel::paintEvent(event);
    }

private:
    static constexpr qreal points = 12;
};

}  // namespace

// The widgets are made without a parent. Adding them to the layout below makes them children of
// this page, which then deletes them.
RecoveryView::RecoveryView(const QString& error, std::function<void()> importBackup,
                           std::function<void()> openDataFolder, QWidget* parent)
    : QWidget(parent),
      error_(new SelectableText(error)),
      restore_(new KPrimaryButton(QString::fromUtf8(ListTexts::restoreButton))),
      folder_(new KGhostButton(QString::fromUtf8(ListTexts::dataFolderButton))) {
    setObjectName(QStringLiteral("recoveryPage"));
    error_->setObjectName(QStringLiteral("recoveryError"));
    auto* heading = new KText(QString::fromUtf8(title), titlePoints, QFont::Medium, ThemeColorSlot::textPrimary);
    heading->setAccessibleName(heading->text());
    auto* body = new KParagraph(QString::fromUtf8(explanation), bodyPoints, QFont::Normal, ThemeColorSlot::textPrimary);
    body->setAccessibleName(body->text());
    restore_->setSystemImage("arrow.counterclockwise");
    restore_->setAccessibleName(restore_->text());
    folder_->setSystemImage("folder");
    folder_->setAccessibleName(folder_->text());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(spacing);
    layout->addWidget(heading, 0, Qt::AlignLeft);
    // Without an alignment the paragraph and the error take the full width and wrap within it; the
    // heading and the buttons keep their own width at the left.
    layout->addWidget(body);
    layout->addWidget(error_);
    layout->addWidget(restore_, 0, Qt::AlignLeft);
    layout->addWidget(folder_, 0, Qt::AlignLeft);
    // Takes the spare height, so the column stays at the top of a tall window.
    layout->addStretch(1);

    connect(restore_, &QAbstractButton::clicked, this, [importBackup = std::move(importBackup)] {
        if (importBackup) importBackup();
    });
    connect(folder_, &QAbstractButton::clicked, this, [openDataFolder = std::move(openDataFolder)] {
        if (openDataFolder) openDataFolder();
    });
}

}  // namespace kelvo
