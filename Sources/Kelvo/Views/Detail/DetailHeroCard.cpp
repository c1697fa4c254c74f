/*
 * Lays out the head of a day's page and fills it from the model in refresh(). The card doesn't
 * listen to the model, so its owner has to call refresh() when the model changes. Background and
 * icon tile are painted by the card itself, while the name, mark, badge and sentence are child
 * widgets. The badge is replaced on each refresh, so a pointer from badge() doesn't outlive the
 * next one.
 */
#include "Kelvo/Views/Detail/DetailHeroCard.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "Kelvo/Theme/Days/KNumberBadge.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/KRoundedFill.hpp"
#include "Kelvo/Theme/Environment/ThemeColor.hpp"
#include "Kelvo/Theme/Text/KText.hpp"
#include "Kelvo/Views/Detail/DetailModel.hpp"
#include "Kelvo/Views/Detail/DetailSelectableText.hpp"
#include "Kelvo/Views/Detail/DetailTexts.hpp"

namespace kelvo {

DetailHeroCard::DetailHeroCard(const DetailModel& model, QWidget* parent)
    : QWidget(parent),
      model_(model),
      tileSlot_(new QWidget(this)),
      name_(new DetailSelectableText(QString(), namePoints, QFont::Medium, ThemeColorSlot::textPrimary, this)),
      mark_(new KText(QString::fromUtf8(DetailTexts::calendarOccurrence), markPoints, QFont::Normal,
                      ThemeColorSlot::textSecondary, this)),
      sentence_(new KText(QString(), sentencePoints, QFont::Normal, ThemeColorSlot::textSecondary, this)),
      stack_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("detailHero"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    tileSlot_->setObjectName(QStringLiteral("tileSlot"));
    tileSlot_->setFixedSize(static_cast<int>(tileSize), static_cast<int>(tileSize));
    // The slot only reserves room for the tile in the name row; the card paints the tile there,
    // and clicks pass through to the card.
    tileSlot_->setAttribute(Qt::WA_TransparentForMouseEvents);
    name_->setObjectName(QStringLiteral("detailName"));
    mark_->setObjectName(QStringLiteral("calendarMark"));
    sentence_->setObjectName(QStringLiteral("detailSentence"));

    stack_->setContentsMargins(padding, padding, padding, padding);
    stack_->setSpacing(spacing);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(nameSpacing);
    nameRow->addWidget(tileSlot_, 0, Qt::AlignVCenter);
    nameRow->addWidget(name_, 1, Qt::AlignVCenter);
    stack_->addLayout(nameRow);
    stack_->addWidget(mark_, 0, Qt::AlignLeft);
    stack_->addWidget(sentence_, 0, Qt::AlignLeft);

    tile_.size = tileSize;
    tile_.glyphInset = tileGlyphInset;
    // Comes after the layout is filled, because the first badge is placed by looking up sentence_
    // in stack_.
    refresh();
}

void DetailHeroCard::refresh() {
    // Fetched anew each time, since the model's setDay() can replace the day.
    const Event& day = *model_.day();
    tile_.iconFile = day.iconFile();
    tile_.calendarKind = day.calendarKind();
    tile_.eventName = day.name();
    tile_.presetIcon = model_.heroIcon();
    name_->setPlainText(QString::fromStdString(day.name()));
    mark_->setVisible(model_.showsCalendarMark());
    sentence_->setText(model_.sentence());
    // The badge counts from the moment it is made, so a new moment makes a new one.
    auto* badge = new KNumberBadge(day, model_.now(), numberSize, model_.selectedDate(), this);
    badge->setObjectName(QStringLiteral("detailBadge"));
    if (badge_) {
        // replaceWidget() puts the new badge in the old one's place and hands back the old layout
        // item, which the caller must delete. The old widget isn't part of that item, so it is
        // deleted separately.
        delete stack_->replaceWidget(badge_, badge);
        delete badge_;
    } else {
        // The first badge goes directly above the sentence.
        stack_->insertWidget(stack_->indexOf(sentence_), badge, 0, Qt::AlignLeft);
    }
    badge_ = badge;
    // The tile is drawn by this card's paintEvent(), so new tile values show only after a repaint.
    update();
}

void DetailHeroCard::paintEvent(QPaintEvent*) {
    const KEnv& env = KEnv::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    fillRoundedRect(painter, QRectF(rect()), env.theme.cornerRadiusLarge,
                    themeColor(env.theme, ThemeColorSlot::accentSoft, env.dark));
    // The slot is a direct child, so its position is already in the card's coordinates. The tile
    // comes after the fill, which would otherwise cover it.
    tile_.paint(painter, tileSlot_->geometry().topLeft(), env);
}

}  // namespace kelvo
