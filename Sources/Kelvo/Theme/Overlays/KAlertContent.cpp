/*
 * Assembles an alert from a header, a message and a row of buttons, and binds Return and Enter to
 * the default button. The buttons come from the caller and are kept in a list, which the shortcuts
 * search when a key is pressed. The background is painted from the theme on each paint.
 */
#include "Kelvo/Theme/Overlays/KAlertContent.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Overlays/KDialogHeader.hpp"
#include "Kelvo/Theme/Text/KParagraph.hpp"
#include "Kelvo/Theme/Text/KText.hpp"

namespace kelvo {

KAlertContent::KAlertContent(const QString& title, QList<KDialogButton*> actions, const QString& message, QWidget* parent)
    : QWidget(parent),
      header_(nullptr),
      title_(new KText(title, 18, QFont::Medium, ThemeColorSlot::textPrimary)),
      message_(new KParagraph(message, 13, QFont::Normal, ThemeColorSlot::textSecondary)),
      actions_(std::move(actions)) {
    setFixedWidth(fixedWidth);
    // The header takes in the title widget, so it is built here, once title_ exists.
    header_ = new KDialogHeader(QStringLiteral("关闭提示"), title_, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(spacing);
    layout->addWidget(header_);
    layout->addWidget(message_);
    auto* row = new QHBoxLayout;
    row->setSpacing(actionSpacing);
    // The stretch before the buttons pushes them to the trailing edge.
    row->addStretch(1);
    for (KDialogButton* action : actions_) row->addWidget(action, 0, Qt::AlignVCenter);
    layout->addLayout(row);

    // Qt tells the main Return key from the keypad's Enter, so each needs its own shortcut.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            // The search runs at each key press, so later changes to the default or enabled state
            // count. Only the first match is clicked; without one, nothing happens.
            for (KDialogButton* action : actions_) {
                if (action->isDefault() && action->isEnabled()) {
                    action->click();
                    return;
                }
            }
        });
    }
}

void KAlertContent::paintEvent(QPaintEvent*) {
    const KEnv& env = KEnv::of(this);
    QPainter(this).fillRect(rect(), themeColor(env.theme, ThemeColorSlot::background, env.dark));
}

}  // namespace kelvo
