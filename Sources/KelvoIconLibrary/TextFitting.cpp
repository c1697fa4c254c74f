/*
 * Measures and lays out text so that it fits a given width. A single line gets its scale from a
 * quotient, then may be tightened, and is cut last; a paragraph has to be wrapped again at each
 * scale tried, because line breaks move as the size changes. Measuring happens at the fixed
 * reference font size of `TextStyle`, and results are converted back to pixels.
 */
#include "KelvoIconLibrary/TextFitting.hpp"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextOption>

namespace kelvo {
namespace {

// Rounding in the text engine must not turn an exact fit into an overflow.
constexpr qreal tolerance = 0.01;

qreal totalWidth(const std::vector<TextRun>& runs, qreal scale) {
    qreal total = 0;
    for (const TextRun& run : runs) total += TextFitting::width(run.text, run.style.scaled(scale));
    return total;
}

std::vector<TextRun> tightened(const std::vector<TextRun>& runs, qreal ems) {
    std::vector<TextRun> result = runs;
    // Ems become pixels of each run's own size: 0.05 em at 20 px takes 1 px off every advance.
    for (TextRun& run : result) run.style.letterSpacing -= ems * run.style.pixelSize;
    return result;
}

// The lines of the text at one scale, up to the line limit.
struct Wrapped {
    std::vector<FittedParagraphLine> lines;
    // Where each line starts in the text.
    std::vector<int> starts;
    // Where the text that did not fit starts, when it did not.
    std::optional<int> overflowStart;
};

Wrapped wrap(const QString& text, const TextStyle& style, qreal width, qreal indent, int maximumLines) {
    // The layout works in reference units, so pixel widths are multiplied by this going in and by
    // the drawing scale coming out. At 20 px the scale is 0.2, and a 200 px line is laid out 1000
    // units wide.
    const qreal toReference = 1 / style.drawingScale();
    QTextLayout layout(text, style.referenceFont());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    Wrapped wrapped;
    layout.beginLayout();
    for (int index = 0;; ++index) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // One line beyond the limit is created just to learn whether text is left over. With a
        // limit of 2, a valid line at index 2 marks the overflow and is not kept.
        if (maximumLines > 0 && index == maximumLines) {
            wrapped.overflowStart = line.textStart();
            break;
        }
        const qreal x = index == 0 ? indent : 0;
        line.setLineWidth(std::max<qreal>(0, width - x) * toReference);
        // Baselines step by the line height: at 20 px the first is at 19 and the second at 43.
        wrapped.lines.push_back({text.mid(line.textStart(), line.textLength()), x,
                                 style.ascent() + index * style.lineHeight(),
                                 line.naturalTextWidth() * style.drawingScale()});
        wrapped.starts.push_back(line.textStart());
    }
    layout.endLayout();
    return wrapped;
}

}  // namespace

qreal TextFitting::width(const QString& text, const TextStyle& style) {
    if (text.isEmpty() || !(style.pixelSize > 0)) return 0;
    return QFontMetricsF(style.referenceFont()).horizontalAdvance(text) * style.drawingScale();
}

FittedLine TextFitting::fitLine(const std::vector<TextRun>& runs, qreal maximumWidth, const LineLimits& limits) {
    const qreal available = std::max<qreal>(0, maximumWidth);
    const qreal minimumScale = std::clamp<qreal>(limits.minimumScale, 0, 1);

    qreal naturalAscent = 0;
    qreal naturalDescent = 0;
    for (const TextRun& run : runs) {
        naturalAscent = std::max(naturalAscent, run.style.ascent());
        naturalDescent = std::max(naturalDescent, run.style.descent());
    }

    // Widths are proportional to the scale, so the scale that fits is a quotient.
    const qreal natural = totalWidth(runs, 1);
    qreal scale = natural > available ? available / natural : 1;
    if (limits.maximumHeight && naturalAscent + naturalDescent > *limits.maximumHeight) {
        scale = std::min(scale, std::max<qreal>(0, *limits.maximumHeight) / (naturalAscent + naturalDescent));
    }
    // The least scale wins even when the line is still too wide or too tall; excess width is left
    // to tightening and cutting.
    scale = std::max(scale, minimumScale);

    std::vector<TextRun> scaledRuns;
    for (const TextRun& run : runs) scaledRuns.push_back({run.text, run.style.scaled(scale)});

    qreal width = totalWidth(scaledRuns, 1);
    if (width > available + tolerance && limits.allowsTightening) {
        // Advances shrink in proportion to the tightening, so one measurement at the limit gives the slope.
        const qreal atLimit = totalWidth(tightened(scaledRuns, tighteningLimit), 1);
        // Width lost per em of tightening. With width 104, 94 at the limit and 100 available, this
        // is 10 / 0.05 = 200, so 4 / 200 = 0.02 em is enough. When tightening gains nothing, the
        // limit is used and the division avoided.
        const qreal perEm = (width - atLimit) / tighteningLimit;
        const qreal ems = perEm > 0 ? std::min(tighteningLimit, (width - available) / perEm) : tighteningLimit;
        scaledRuns = tightened(scaledRuns, ems);
        width = totalWidth(scaledRuns, 1);
    }

    FittedLine line;
    for (const TextRun& run : runs) line.wholeText += run.text;
    line.scale = scale;
    line.ascent = naturalAscent * scale;
    line.descent = naturalDescent * scale;
    qreal x = 0;
    for (const TextRun& run : scaledRuns) {
        const qreal runWidth = TextFitting::width(run.text, run.style);
        // Runs are placed from the left until one does not fit; that one is elided into the room
        // left, and the loop ends there.
        if (x + runWidth <= available + tolerance) {
            line.runs.push_back({run.text, run.style, x, runWidth});
            x += runWidth;
            continue;
        }
        line.truncated = true;
        const qreal room = std::max<qreal>(0, available - x);
        // The room is converted to reference units because the font measures at the reference
        // size.
        const QString elided = QFontMetricsF(run.style.referenceFont())
                                   .elidedText(run.text, Qt::ElideRight, room / run.style.drawingScale());
        if (!elided.isEmpty()) {
            const qreal elidedWidth = TextFitting::width(elided, run.style);
            line.runs.push_back({elided, run.style, x, elidedWidth});
            x += elidedWidth;
        }
        break;
    }
    line.width = x;
    return line;
}

FittedParagraph TextFitting::fitParagraph(const QString& text, const TextStyle& style, qreal width,
                                          const ParagraphLimits& limits) {
    const qreal minimumScale = std::clamp<qreal>(limits.minimumScale, 0, 1);
    const auto wrapAt = [&](qreal scale) {
        // The indent shrinks with the text, so an inline image there has to be drawn at the
        // resulting scale too.
        return wrap(text, style.scaled(scale), width, limits.firstLineIndent * scale, limits.maximumLines);
    };

    qreal scale = 1;
    Wrapped wrapped = wrapAt(1);
    if (wrapped.overflowStart && minimumScale < 1) {
        Wrapped atMinimum = wrapAt(minimumScale);
        // The least scale is tried first: if even that overflows, there is nothing to search for
        // and the text will be cut at that size.
        if (atMinimum.overflowStart) {
            scale = minimumScale;
            wrapped = std::move(atMinimum);
        } else {
            // The largest scale that fits, to a thousandth.
            qreal fits = minimumScale;
            qreal overflows = 1;
            wrapped = std::move(atMinimum);
            // Bisection: `fits` always keeps within the line limit, `overflows` does not, and
            // `wrapped` holds the lines for `fits`. Starting from 0.5 and 1, the gap falls below a
            // thousandth after nine wraps.
            while (overflows - fits > 0.001) {
                const qreal middle = (fits + overflows) / 2;
                Wrapped attempt = wrapAt(middle);
                if (attempt.overflowStart) {
                    overflows = middle;
                } else {
                    fits = middle;
                    wrapped = std::move(attempt);
                }
            }
            scale = fits;
        }
    }

    FittedParagraph paragraph;
    paragraph.style = style.scaled(scale);
    paragraph.scale = scale;
    if (wrapped.overflowStart && !wrapped.lines.empty()) {
        // The last line that fits takes the rest of the text, cut at the end.
        paragraph.truncated = true;
        FittedParagraphLine& last = wrapped.lines.back();
        // Starts at the last line's first character and runs to the end of the text. Eliding only
        // that line's own text would find that it fits and add no "…".
        const QString rest = text.mid(wrapped.starts.back());
        const qreal room = std::max<qreal>(0, width - last.x);
        last.text = QFontMetricsF(paragraph.style.referenceFont())
                        .elidedText(rest, Qt::ElideRight, room / paragraph.style.drawingScale());
        last.width = TextFitting::width(last.text, paragraph.style);
    }
    paragraph.lines = std::move(wrapped.lines);
    const qreal used = static_cast<qreal>(paragraph.lines.size()) * paragraph.style.lineHeight();
    // Uses the unscaled style, so the frame does not change as the text shrinks: two reserved
    // lines at 20 px take 48 even if only one is used.
    paragraph.height = limits.reservesAllLines && limits.maximumLines > 0
                           ? std::max(used, limits.maximumLines * style.lineHeight())
                           : used;
    return paragraph;
}

}  // namespace kelvo
