/*
 * Puts a text entry on a rounded card: the constructor lays the entry out inside the padding and
 * takes away its own background, and painting fills the card behind it. The entry's look is
 * applied at construction, on a change of parent and before each paint, because the environment is
 * found through the widget and can change with its place.
 */
#include "Kelvo/Views/Editor/EditorTextCard.hpp"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/KRoundedFill.hpp"
#include "Kelvo/Theme/Environment/ThemeColor.hpp"
#include "Kelvo/Theme/Text/KEntryLook.hpp"
#include "Kelvo/Theme/Text/KTypography.hpp"

namespace kelvo {

EditorTextCard::EditorTextCard(QWidget* entry, int padding, qreal points, QWidget* parent)
    : QWidget(parent), entry_(entry), points_(points) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->addWidget(entry);
    if (auto* scroll = qobject_cast<QAbstractScrollArea*>(entry)) {
        // The card is the background; the entry's own scroll area shows none.
        scroll->setFrameShape(QFrame::NoFrame);
        // The viewport is a widget of its own, so clearing the entry's background alone could
        // leave it covering the card.
        scroll->viewport()->setAutoFillBackground(false);
    }
    entry->setAutoFillBackground(false);
    applyTheme();
}

void EditorTextCard::applyTheme() { applyEntryLook(*entry_, points_); }

void EditorTextCard::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ParentChange) applyTheme();
    QWidget::changeEvent(event);
}

void EditorTextCard::paintEvent(QPaintEvent*) {
    // The kit's environment announces a new look by repainting.
    applyTheme();
    const KEnv& env = KEnv::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    fillRoundedRect(painter, QRectF(rect()), cornerRadius,
                    themeColor(env.theme, ThemeColorSlot::cardBackground, env.dark));
}

}  // namespace kelvo
