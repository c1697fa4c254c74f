/*
 * Shows selectable plain text whose font and colours follow the theme. applyLook() runs at
 * construction, on show and before each paint, and it sets only what differs from the current
 * look.
 */
#include "Kelvo/Views/Detail/DetailSelectableText.hpp"

#include <QFontMetricsF>

#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Text/KTypography.hpp"

namespace kelvo {

DetailSelectableText::DetailSelectableText(const QString& text, qreal points, QFont::Weight weight,
                                           ThemeColorSlot color, QWidget* parent)
    : QLabel(parent), points_(points), weight_(weight), color_(color) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setPlainText(text);
    applyLook();
}

void DetailSelectableText::setPlainText(const QString& text) {
    // Unchanged text returns early, so a refresh with the same name doesn't reset the label and
    // the user's selection.
    if (text == this->text()) return;
    setText(text);
    setAccessibleName(text);
}

TextStyle DetailSelectableText::style() const { return KTypography::scaled(KEnv::of(this).theme, points_, weight_); }

qreal DetailSelectableText::firstBaseline() const {
    // Relies on the top alignment set in the constructor; with centred text the first line would
    // start lower.
    return contentsRect().top() + margin() + QFontMetricsF(font()).ascent();
}

void DetailSelectableText::showEvent(QShowEvent* event) {
    applyLook();
    QLabel::showEvent(event);
}

// A new theme announces itself by repainting.
void DetailSelectableText::paintEvent(QPaintEvent* event) {
    applyLook();
    QLabel::paintEvent(event);
}

void DetailSelectableText::applyLook() {
    const KEnv& env = KEnv::of(this);
    const QFont font = KTypography::font(style());
    // Setting a font or palette schedules another paint, and paintEvent() calls this method.
    // Without the comparisons here and below, each paint would trigger the next.
    if (this->font() != font) setFont(font);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, themeColor(env.theme, color_, env.dark));
    colours.setColor(QPalette::Text, themeColor(env.theme, color_, env.dark));
    colours.setColor(QPalette::Highlight, themeColor(env.theme, ThemeColorSlot::accentSoft, env.dark));
    colours.setColor(QPalette::HighlightedText, themeColor(env.theme, ThemeColorSlot::textPrimary, env.dark));
    if (colours != palette()) setPalette(colours);
}

}  // namespace kelvo
