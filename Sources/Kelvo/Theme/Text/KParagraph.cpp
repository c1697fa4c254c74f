/*
 * Measures and paints wrapped text through the same paragraph fit, so the height reported for a
 * width matches what is painted at it. The style is read from the environment at each call and not
 * stored, so a changed font scale needs no update here.
 */
#include "Kelvo/Theme/Text/KParagraph.hpp"

#include <cmath>

#include <QPainter>

#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Text/KTypography.hpp"
#include "KelvoIconLibrary/TextFitting.hpp"

namespace kelvo {

KParagraph::KParagraph(const QString& text, qreal points, QFont::Weight weight, ThemeColorSlot color, QWidget* parent)
    : QWidget(parent), text_(text), points_(points), weight_(weight), color_(color) {
    setAccessibleName(text);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

TextStyle KParagraph::style() const { return KTypography::scaled(KEnv::of(this).theme, points_, weight_); }

int KParagraph::heightForWidth(int width) const {
    // Rounded up so the last line keeps its full height: 40.2 becomes 41.
    return static_cast<int>(std::ceil(TextFitting::fitParagraph(text_, style(), width, {}).height));
}

QSize KParagraph::sizeHint() const {
    // The preferred size is that of one unwrapped line; heightForWidth() gives the height once the
    // width is narrower.
    const TextStyle current = style();
    return {static_cast<int>(std::ceil(TextFitting::width(text_, current))), static_cast<int>(std::ceil(current.lineHeight()))};
}

void KParagraph::paintEvent(QPaintEvent*) {
    const KEnv& env = KEnv::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const FittedParagraph paragraph = TextFitting::fitParagraph(text_, style(), width(), {});
    const QColor color = themeColor(env.theme, color_, env.dark);
    for (const FittedParagraphLine& line : paragraph.lines) {
        paragraph.style.draw(painter, QPointF(line.x, line.baseline), line.text, color);
    }
}

}  // namespace kelvo
