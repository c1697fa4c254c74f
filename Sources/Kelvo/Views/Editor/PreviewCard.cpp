/*
 * Shows a live preview of the draft. Each changed signal runs refresh, which asks
 * PreviewCardContent::make for everything to show at one moment and then updates the widgets. The
 * fixed texts are created once and then shown, hidden or rewritten; the name is replaced only when
 * it differs, and the badge is built anew each time. The pin switch is the one control here that
 * writes to the draft.
 */
#include "Kelvo/Views/Editor/PreviewCard.hpp"

#include <cmath>

#include <QVBoxLayout>

#include "Kelvo/Theme/Controls/KToggle.hpp"
#include "Kelvo/Theme/Days/CountdownBadgeView.hpp"
#include "Kelvo/Theme/Days/KNumberBadge.hpp"
#include "Kelvo/Theme/Text/KParagraph.hpp"
#include "Kelvo/Theme/Text/KText.hpp"
#include "Kelvo/Theme/Text/KTypography.hpp"
#include "Kelvo/Views/Editor/EditorBinding.hpp"
#include "Kelvo/Views/Editor/EditorIconPreview.hpp"
#include "Kelvo/Views/Editor/PreviewCardRules.hpp"
#include "KelvoCore/Support/Clock.hpp"

namespace kelvo {
namespace {

// Takes a widget off the card now but deletes it on a later turn of the event loop, so code of
// that widget that is still running can finish. Clearing the parent also removes it from its
// layout.
void retire(QWidget* widget) {
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

}  // namespace

PreviewCard::PreviewCard(EditorModel* model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("previewCard"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(spacing);
    // Not at the top: that would hold the card to its one-line hints when the name wraps.
    layout_->setAlignment(Qt::AlignLeft);
    layout_->addWidget(new KText(editorText(PreviewCardContent::heading), headingPoints, QFont::Normal,
                                 ThemeColorSlot::textSecondary));
    const int side = PreviewCardContent::iconSide;
    layout_->addWidget(new EditorIconPreview(model, side));

    countdown_ = new QWidget;
    countdownLayout_ = new QVBoxLayout(countdown_);
    countdownLayout_->setContentsMargins(0, 0, 0, 0);
    countdownLayout_->setSpacing(countdownSpacing);
    noDate_ = new KText(editorText(PreviewCardContent::noDate), noDatePoints, QFont::Normal,
                        ThemeColorSlot::textSecondary);
    noDate_->setObjectName(QStringLiteral("previewNoDate"));
    nextDate_ = new KText(QString(), nextDatePoints, QFont::Normal, ThemeColorSlot::textSecondary);
    nextDate_->setObjectName(QStringLiteral("previewNextDate"));
    lunarDate_ = new KText(QString(), lunarDatePoints, QFont::Normal, ThemeColorSlot::textSecondary);
    lunarDate_->setObjectName(QStringLiteral("previewLunarDate"));
    countdownLayout_->addWidget(noDate_);
    countdownLayout_->addWidget(nextDate_);
    countdownLayout_->addWidget(lunarDate_);
    layout_->addWidget(countdown_);

    pin_ = new KToggle(editorText(PreviewCardContent::pinToggle));
    pin_->setObjectName(QStringLiteral("pinToggle"));
    // A click writes the draft, but setChecked in refresh does not emit clicked, so showing the
    // draft's state causes no further edit.
    connect(pin_, &QAbstractButton::clicked, this,
            [model](bool on) { model->edit([on](EventDraft& draft) { draft.setPinned(on); }); });
    layout_->addWidget(pin_);

    connect(model_, &EditorModel::changed, this, [this] { refresh(); });
    refresh();
}

QString PreviewCard::name() const { return name_ ? name_->text() : QString(); }

void PreviewCard::refresh() {
    // Read once and used for both the content and the badge, so the two cannot fall on different
    // sides of midnight.
    const Date now = Clock::now();
    const PreviewCardContent content = PreviewCardContent::make(*model_, now);

    const QString name = QString::fromStdString(content.name);
    // An unchanged name keeps its paragraph, so edits to other fields do not disturb the layout
    // around it.
    if (!name_ || name_->text() != name) {
        // The name takes three lines at most.
        auto* paragraph = new KParagraph(name, namePoints, QFont::Medium, ThemeColorSlot::textPrimary);
        paragraph->setObjectName(QStringLiteral("previewName"));
        // Rounded up so the third line is not clipped: a line height of 18.4 gives 55.2, so 56
        // pixels.
        paragraph->setMaximumHeight(static_cast<int>(std::ceil(nameMaximumLines * paragraph->style().lineHeight())));
        if (name_) {
            delete layout_->replaceWidget(name_, paragraph);  // the layout hands back the old name's item
            retire(name_);
        } else {
            // Index 2 is the place after the heading and the icon, which the constructor has
            // already added. Later names take over this place through replaceWidget.
            layout_->insertWidget(2, paragraph);
        }
        name_ = paragraph;
    }

    if (badge_) {
        // The pointer must be cleared here, because the return below for a draft without a date
        // builds no new badge, and the next refresh would otherwise retire the old one again.
        retire(badge_);
        badge_ = nullptr;
    }
    noDate_->setVisible(!content.countdown);
    nextDate_->setVisible(content.countdown.has_value());
    lunarDate_->setVisible(content.countdown && content.countdown->lunarDate);
    pin_->setChecked(model_->draft().pinned());
    // The date texts keep their old wording here, but they were hidden above and are rewritten
    // before the block is next used with a date.
    if (!content.countdown) return;

    const PreviewCountdown& countdown = *content.countdown;
    if (countdown.numberBadge) {
        badge_ = new KNumberBadge(countdown.event, now, PreviewCardContent::numberSize);
    } else {
        auto* badge = new CountdownBadgeView;
        badge->setDay(countdown.event, now);
        badge_ = badge;
    }
    badge_->setObjectName(QStringLiteral("previewBadge"));
    // Goes in front of the three texts made in the constructor; aligned left, the badge keeps its
    // own width instead of stretching.
    countdownLayout_->insertWidget(0, badge_, 0, Qt::AlignLeft);
    nextDate_->setText(QString::fromStdString(countdown.nextDate));
    lunarDate_->setText(QString::fromStdString(countdown.lunarDate.value_or("")));
}

}  // namespace kelvo
