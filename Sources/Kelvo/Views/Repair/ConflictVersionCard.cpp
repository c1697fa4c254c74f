/*
 * Lays out one version as a column of rows and lets its whole content open and close in place. The
 * constructor builds the fixed rows from a copy of the lines; after that only setOpen changes the
 * layout, by adding or dropping the section that buildFullSection makes. A toggle of the
 * disclosure first updates the card and then emits openChanged, so that the owner can remember the
 * state. The clamped and the selectable note read theme and fonts when they measure or paint, and
 * so keep no colours that could go stale.
 */
#include "Kelvo/Views/Repair/ConflictVersionCard.hpp"

#include <cmath>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "Kelvo/Theme/Containers/KDivider.hpp"
#include "Kelvo/Theme/Controls/KButton.hpp"
#include "Kelvo/Theme/Controls/KSymbolImage.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Text/KParagraph.hpp"
#include "Kelvo/Theme/Text/KText.hpp"
#include "Kelvo/Theme/Text/KTypography.hpp"
#include "Kelvo/Views/Repair/RepairTexts.hpp"
#include "KelvoIconLibrary/TextFitting.hpp"

namespace kelvo {
namespace {

// A paragraph cut with "…" after its last allowed line.
class ClampedParagraph : public QWidget {
public:
    // The size is given before the theme's scaling. The accessible name holds the whole text, so a
    // screen reader also gets what the painted lines cut off.
    ClampedParagraph(const QString& text, qreal points, int lines, ThemeColorSlot color)
        : text_(text), points_(points), lines_(lines), color_(color) {
        setAccessibleName(text);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Without this flag in the policy a layout would not ask for heightForWidth and would give
        // the paragraph the single-line height of its hint.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    const QString& text() const { return text_; }

    bool hasHeightForWidth() const override { return true; }
    // Rounded up, so a fitted height of 33.2 takes 34 pixels and the last line is not clipped.
    int heightForWidth(int width) const override { return static_cast<int>(std::ceil(fitted(width).height)); }
    // Describes the text on one unwrapped line; once the width is known, heightForWidth decides
    // the height.
    QSize sizeHint() const override {
        const TextStyle current = style();
        return {static_cast<int>(std::ceil(TextFitting::width(text_, current))),
                static_cast<int>(std::ceil(current.lineHeight()))};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const KEnv& env = KEnv::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The same fit that heightForWidth measured, repeated for the real width, so the painted
        // lines fill the height the layout gave.
        const FittedParagraph paragraph = fitted(width());
        const QColor color = themeColor(env.theme, color_, env.dark);
        for (const FittedParagraphLine& line : paragraph.lines) {
            paragraph.style.draw(painter, QPointF(line.x, line.baseline), line.text, color);
        }
    }

private:
    // Worked out on each call and not stored, so a change of theme reaches both measuring and
    // painting.
    TextStyle style() const { return KTypography::scaled(KEnv::of(this).theme, points_); }
    FittedParagraph fitted(int width) const {
        return TextFitting::fitParagraph(text_, style(), width, {.maximumLines = lines_});
    }

    QString text_;
    qreal points_;
    int lines_;
    ThemeColorSlot color_;
};

// The whole note, selectable and copyable; plain text, as it came from another computer.
class SelectableNote : public QLabel {
public:
    SelectableNote(const QString& text, qreal points) : points_(points) {
        // By default QLabel guesses the format, and a note that contains HTML tags would be shown
        // as formatted text instead of as written.
        setTextFormat(Qt::PlainText);
        setText(text);
        setWordWrap(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setAccessibleName(text);
    }

protected:
    // Sets the font and colours before the label first appears, so it does not start out in the
    // default look.
    void showEvent(QShowEvent* event) override {
        applyLook();
        QLabel::showEvent(event);
    }
    // Follows a new theme, which announces itself by repainting.
    void paintEvent(QPaintEvent* event) override {
        applyLook();
        QLabel::paintEvent(event);
    }

private:
    void applyLook() {
        const KEnv& env = KEnv::of(this);
        const QFont font = KTypography::font(KTypography::scaled(env.theme, points_));
        // Set only on a real difference, here and for the palette below: both setters ask for a
        // repaint, and as this runs from paintEvent, setting them every time would keep the label
        // repainting without end.
        if (this->font() != font) setFont(font);
        // Starts from the present palette, so the roles not touched here keep their colours and
        // the comparison at the end sees only real changes.
        QPalette colours = palette();
        colours.setColor(QPalette::WindowText, themeColor(env.theme, ThemeColorSlot::textPrimary, env.dark));
        colours.setColor(QPalette::Highlight, themeColor(env.theme, ThemeColorSlot::accentSoft, env.dark));
        colours.setColor(QPalette::HighlightedText, themeColor(env.theme, ThemeColorSlot::textPrimary, env.dark));
        if (colours != palette()) setPalette(colours);
    }

    qreal points_;
};

// A version's image, scaled to fit its square.
class VersionImage : public QWidget {
public:
    VersionImage(QImage image, int side) : image_(std::move(image)) {
        setObjectName(QStringLiteral("versionImage"));
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Fits the longer side and centres the rest: a 200 × 100 image in a square of 64 is drawn
        // 64 × 32, starting 16 down. A smaller image is enlarged to fit.
        const QSizeF fitted = QSizeF(image_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
        const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        painter.drawImage(target, image_);
    }

private:
    QImage image_;
};

// Made without a parent; the layout it is added to gives it one. The object name is read as
// Latin-1, so keep it to plain ASCII.
KParagraph* fullLine(const QString& text, const char* objectName,
                     ThemeColorSlot color = ThemeColorSlot::textPrimary) {
    auto* line = new KParagraph(text, ConflictVersionCard::fullPoints, QFont::Normal, color);
    line->setObjectName(QString::fromLatin1(objectName));
    return line;
}

}  // namespace

ConflictVersionCard::ConflictVersionCard(const ConflictVersionCardLines& lines, bool open,
                                         std::function<ConflictImageRow(const ConflictFullVersion&)> imageRow,
                                         QWidget* parent)
    : QWidget(parent),
      lines_(lines),
      imageRow_(std::move(imageRow)),
      layout_(new QVBoxLayout(this)),
      adopt_(new KGhostButton(QString::fromUtf8(RepairTexts::adoptButton))) {
    setObjectName(QStringLiteral("versionCard"));
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(spacing);
    const ConflictVersionSummary& summary = lines_.summary;

    auto* title = new QHBoxLayout;
    title->setSpacing(titleSpacing);
    auto* name = new KText(QString::fromStdString(summary.name), namePoints, QFont::Medium, ThemeColorSlot::textPrimary);
    name->setObjectName(QStringLiteral("versionName"));
    title->addWidget(name);
    for (const QString& text : lines_.badges) {
        auto* badge = new KText(text, badgePoints, QFont::Medium, ThemeColorSlot::textPrimary);
        badge->setObjectName(QStringLiteral("badge"));
        badge->setCapsule(ThemeColorSlot::accentSoft, QMarginsF(badgeHorizontalPadding, badgeVerticalPadding,
                                                                badgeHorizontalPadding, badgeVerticalPadding));
        // A fixed size keeps the row from stretching or squeezing the capsule around its text.
        badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        title->addWidget(badge);
    }
    // The fixed spacing keeps a gap before the button even in a narrow card, while the stretch
    // takes up any spare width and pushes the button to the right edge.
    title->addSpacing(minimumGap);
    title->addStretch(1);
    adopt_->setObjectName(QStringLiteral("adoptButton"));
    adopt_->setSystemImage("checkmark");
    adopt_->setAccessibleName(adopt_->text());
    connect(adopt_, &QAbstractButton::clicked, this, &ConflictVersionCard::adoptClicked);
    title->addWidget(adopt_);
    layout_->addLayout(title);

    auto* date = new KText(lines_.dateLine, datePoints, QFont::Normal,
                           lines_.dateAccent ? ThemeColorSlot::accent : ThemeColorSlot::textSecondary);
    date->setObjectName(QStringLiteral("dateLine"));
    layout_->addWidget(date);

    if (!lines_.note.isEmpty()) {
        auto* note = new ClampedParagraph(lines_.note, notePoints, noteLines,
                                          lines_.noteAccent ? ThemeColorSlot::accent : ThemeColorSlot::textSecondary);
        note->setObjectName(QStringLiteral("notePreview"));
        layout_->addWidget(note);
    }

    auto* origin = new QHBoxLayout;
    origin->setSpacing(originSpacing);
    auto* edited = new KText(lines_.origin, originPoints, QFont::Normal, ThemeColorSlot::textSecondary);
    edited->setObjectName(QStringLiteral("originLine"));
    origin->addWidget(edited);
    if (!lines_.differences.isEmpty()) {
        auto* differences = new KText(lines_.differences, originPoints, QFont::Normal, ThemeColorSlot::textSecondary);
        differences->setObjectName(QStringLiteral("differences"));
        origin->addWidget(differences);
    }
    origin->addStretch(1);
    layout_->addLayout(origin);

    if (lines_.full) {
        disclosure_ = new KPlainButton;
        disclosure_->setObjectName(QStringLiteral("fullVersionDisclosure"));
        disclosure_->setCheckable(true);
        auto* face = new QWidget;
        auto* row = new QHBoxLayout(face);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(disclosureSpacing);
        // Both chevrons sit in the row from the start, and setOpen shows one and hides the other.
        chevronClosed_ = new KSymbolImage("chevron.right", chevronPoints, false, ThemeColorSlot::textSecondary);
        chevronOpen_ = new KSymbolImage("chevron.down", chevronPoints, false, ThemeColorSlot::textSecondary);
        row->addWidget(chevronClosed_);
        row->addWidget(chevronOpen_);
        const QString label = QString::fromUtf8(RepairTexts::fullVersionLabel);
        row->addWidget(new KText(label, disclosurePoints, QFont::Normal, ThemeColorSlot::textSecondary));
        disclosure_->setContent(face);
        disclosure_->setAccessibleName(label);
        disclosure_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // Checked before toggled is connected, so restoring an open card does not emit
        // openChanged. The section itself is built by the setOpen call at the end.
        disclosure_->setChecked(open);
        layout_->addWidget(disclosure_, 0, Qt::AlignLeft);
        connect(disclosure_, &QAbstractButton::toggled, this, [this](bool checked) {
            setOpen(checked);
            emit openChanged(checked);
        });
    }

    if (!lines_.last) {
        auto* divider = new KDivider;
        divider->setObjectName(QStringLiteral("versionDivider"));
        layout_->addWidget(divider);
    }
    // Runs after the divider is in the layout, so that the section is inserted between the
    // disclosure and the divider. Without full content it is passed false and finds nothing to
    // change.
    setOpen(open && lines_.full);
}

// Can be called again with the same state: a section is built only when there is none and removed
// only when there is one.
void ConflictVersionCard::setOpen(bool open) {
    if (chevronClosed_) chevronClosed_->setVisible(!open);
    if (chevronOpen_) chevronOpen_->setVisible(open);
    if (open && !full_ && lines_.full) {
        full_ = buildFullSection(*lines_.full);
        // Under the disclosure, above the divider.
        layout_->insertWidget(layout_->indexOf(disclosure_) + 1, full_);
    } else if (!open && full_) {
        layout_->removeWidget(full_);
        full_->hide();
        // Deletion waits for the event loop, so the section is taken out of the layout and hidden
        // first to vanish at once. Clearing the pointer lets the next opening build a new one.
        full_->deleteLater();
        full_ = nullptr;
    }
}

QWidget* ConflictVersionCard::buildFullSection(const ConflictFullVersion& version) {
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("fullVersion"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, fullTopPadding, 0, 0);
    column->setSpacing(fullSpacing);
    column->addWidget(fullLine(version.dateLine, "fullDate"));
    // The placeholder for an empty note is a dimmed plain line, so it cannot be selected and
    // copied as if it were the note.
    if (version.noteIsEmpty) {
        column->addWidget(fullLine(version.note, "fullNote", ThemeColorSlot::textSecondary));
    } else {
        auto* note = new SelectableNote(version.note, fullPoints);
        note->setObjectName(QStringLiteral("fullNote"));
        column->addWidget(note);
    }
    column->addWidget(fullLine(version.reminder, "reminder"));
    column->addWidget(fullLine(version.zone, "zone"));
    column->addWidget(fullLine(version.display, "display"));
    if (version.progressStart) column->addWidget(fullLine(*version.progressStart, "progressStart"));
    // Without a callback the row is empty, which gives a blank text line and no image.
    const ConflictImageRow image = imageRow_ ? imageRow_(version) : ConflictImageRow{};
    if (image.image) {
        // The cache keeps images at up to 128 pixels a side, which fills this square of 64 points
        // at full sharpness on a 2× screen.
        column->addWidget(new VersionImage(*image.image, imageSide), 0, Qt::AlignLeft);
    } else {
        column->addWidget(fullLine(image.text, "imageText"));
    }
    return section;
}

}  // namespace kelvo
