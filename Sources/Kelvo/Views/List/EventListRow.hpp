#pragma once

#include <QWidget>

#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Support/Date.hpp"

namespace kelvo {

class KEventCard;
class KIconButton;
class KPlainButton;

// One day of the list: its card, which opens it, and the pin button beside it. Rebound to another
// day as the list scrolls.
class EventListRow : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal pinHitSize = 52;

    explicit EventListRow(QWidget* parent = nullptr);

    void bind(const EventReference& day, Date now, bool pinned);
    const EventReference& day() const { return day_; }
    bool pinned() const { return pinned_; }

    KPlainButton* cardButton() const { return cardButton_; }
    KEventCard* card() const { return card_; }
    KIconButton* pinButton() const { return pinButton_; }

signals:
    void opened();
    void pinToggled();
    void menuRequested(const QPoint& globalPosition);

private:
    void makePinButton(bool pinned);

    EventReference day_;
    KPlainButton* cardButton_;
    KEventCard* card_ = nullptr;
    KIconButton* pinButton_ = nullptr;
    bool pinned_ = false;
};

}  // namespace kelvo
