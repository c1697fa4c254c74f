#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "KelvoIconLibrary/TextStyle.hpp"

namespace kelvo {

// One run of a line: text in one style.
struct TextRun {
    QString text;
    TextStyle style;
};

// A run placed on its line: `x` from the line's start, on the line's common baseline.
struct FittedRun {
    QString text;
    TextStyle style;
    qreal x = 0;
    qreal width = 0;
};

// One line of runs after fitting; every run shares the baseline `ascent` below the line's top.
struct FittedLine {
    std::vector<FittedRun> runs;
    qreal width = 0;
    qreal ascent = 0;
    qreal descent = 0;
    // The factor every run was scaled by.
    qreal scale = 1;
    bool truncated = false;
    // The runs' text before any cut, which is what the line reads as.
    QString wholeText;

    qreal height() const { return ascent + descent; }
};

struct FittedParagraphLine {
    QString text;
    qreal x = 0;
    // Below the paragraph's top.
    qreal baseline = 0;
    qreal width = 0;
};

struct FittedParagraph {
    // The style after scaling.
    TextStyle style;
    std::vector<FittedParagraphLine> lines;
    qreal height = 0;
    qreal scale = 1;
    bool truncated = false;
};

// Fits text into a width the way the card's texts behave: shrink down to a least scale first, then
// (where allowed) tighten the letter spacing, and only then truncate at the end with "…".
class TextFitting {
public:
    TextFitting() = delete;

    // How far tightening may pull characters together, in ems.
    static constexpr qreal tighteningLimit = 0.05;

    struct LineLimits {
        qreal minimumScale = 1;
        bool allowsTightening = false;
        // The line also shrinks (down to `minimumScale`) to keep within this height.
        std::optional<qreal> maximumHeight = std::nullopt;
    };

    struct ParagraphLimits {
        // 0: as many lines as the text needs, never truncated.
        int maximumLines = 0;
        // Room kept before the first line, at the unscaled size (an inline image, say).
        qreal firstLineIndent = 0;
        qreal minimumScale = 1;
        // The height always counts `maximumLines` lines at the unscaled size.
        bool reservesAllLines = false;
    };

    // The advance of the text in the style.
    static qreal width(const QString& text, const TextStyle& style);

    // Runs on one baseline, scaled together; a run that no longer fits is cut with "…" and the runs
    // after it are dropped.
    static FittedLine fitLine(const std::vector<TextRun>& runs, qreal maximumWidth, const LineLimits& limits);

    // Text wrapped at word boundaries (anywhere within a word too long for a line).
    static FittedParagraph fitParagraph(const QString& text, const TextStyle& style, qreal width,
                                        const ParagraphLimits& limits);
};

}  // namespace kelvo
