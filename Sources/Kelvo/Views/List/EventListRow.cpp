/*
 * Shows one day as a card button with a pin button beside it, and turns clicks and context menu
 * requests into its own signals. The widget is built without a day; bind() must run before card()
 * and day() are of use, and may run again for another day.
 */
#include "Kelvo/Views/List/EventListRow.hpp"

#include <QHBoxLayout>

#include "Kelvo/Theme/Controls/KIconButton.hpp"
#include "Kelvo/Theme/Controls/KPlainButton.hpp"
#include "Kelvo/Theme/Days/KEventCard.hpp"
#include "Kelvo/Views/List/ListTexts.hpp"

namespace kelvo {

EventListRow::EventListRow(QWidget* parent) : QWidget(parent), cardButton_(new KPlainButton) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(cardButton_, 1);
    cardButton_->setObjectName(QStringLiteral("rowCard"));
    connect(cardButton_, &QAbstractButton::clicked, this, &EventListRow::opened);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& position) { emit menuRequested(mapToGlobal(position)); });
    makePinButton(false);
}

void EventListRow::makePinButton(bool pinned) {
    // The button is replaced, not altered. Deleting it removes it from the layout, and the new one
    // is added at the end, right after the card.
    delete pinButton_;
    pinned_ = pinned;
    pinButton_ = new KIconButton(pinned ? "pin.fill" : "pin",
                                 QString::fromUtf8(pinned ? ListTexts::unpinAction : ListTexts::pinAction), pinHitSize);
    pinButton_->setObjectName(QStringLiteral("rowPin"));
    connect(pinButton_, &QAbstractButton::clicked, this, &EventListRow::pinToggled);
    layout()->addWidget(pinButton_);
}

void EventListRow::bind(const EventReference& day, Date now, bool pinned) {
    day_ = day;
    // The first bind creates the card; later ones refill it.
    if (!card_) {
        card_ = new KEventCard(*day, now, false);
        cardButton_->setContent(card_);
    } else {
        card_->setDay(*day, now);
    }
    cardButton_->setAccessibleName(QString::fromStdString(day->name()));
    if (pinned != pinned_) makePinButton(pinned);
}

}  // namespace kelvo
