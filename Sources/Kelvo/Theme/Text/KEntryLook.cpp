/*
 * Dresses a Qt text entry in the font and colours of its own environment's theme.
 */
#include "Kelvo/Theme/Text/KEntryLook.hpp"

#include <QWidget>

#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/ThemeColor.hpp"
#include "Kelvo/Theme/Text/KTypography.hpp"

namespace kelvo {

void applyEntryLook(QWidget& entry, qreal points) {
    const KEnv& env = KEnv::of(&entry);
    const QFont font = KTypography::font(KTypography::scaled(env.theme, points));
    // Setting a font or palette can itself cause a repaint, so without the comparisons a call made
    // on repaint could keep triggering the next.
    if (entry.font() != font) entry.setFont(font);
    QPalette colours = entry.palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Text, themeColor(env.theme, ThemeColorSlot::textPrimary, env.dark));
    colours.setColor(QPalette::PlaceholderText, themeColor(env.theme, ThemeColorSlot::textTertiary, env.dark));
    if (colours != entry.palette()) entry.setPalette(colours);
}

}  // namespace kelvo
