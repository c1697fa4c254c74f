#pragma once

#include <optional>

#include <QWidget>

#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Support/Date.hpp"

namespace kelvo {

class DetailHeroCard;
class DetailModel;
class EventDetailInformationView;
class KGhostButton;
class KPlainButton;
class KPrimaryButton;
class KScrollView;
class KText;
class RowActions;
struct ViewServices;

// A day's page in place of the list or the calendar: the way back and share, pin and edit; the hero
// card; the information card; and "移到回收站" at the foot. "分享" opens the share dialog over the
// window.
class EventDetailView : public QWidget {
    Q_OBJECT

public:
    static constexpr int padding = 30;
    static constexpr int spacing = 24;
    static constexpr int topBarSpacing = 8;
    static constexpr qreal trashPoints = 12;

    // `occurrence`: the date picked in the calendar; none for the day as a whole, from the list.
    EventDetailView(ViewServices& services, RowActions& actions, EventReference day, std::optional<Date> occurrence,
                    QWidget* parent = nullptr);

    DetailModel& model() const { return *model_; }
    KScrollView* scroll() const { return scroll_; }
    KGhostButton* backButton() const { return back_; }
    KGhostButton* shareButton() const { return share_; }
    KGhostButton* pinButton() const { return pin_; }
    KPrimaryButton* editButton() const { return edit_; }
    DetailHeroCard* hero() const { return hero_; }
    EventDetailInformationView* information() const { return information_; }
    KPlainButton* trashButton() const { return trash_; }
    KText* trashText() const { return trashText_; }

private:
    void refresh();

    DetailModel* model_;
    KScrollView* scroll_ = nullptr;
    KGhostButton* back_;
    KGhostButton* share_;
    KGhostButton* pin_;
    KPrimaryButton* edit_;
    DetailHeroCard* hero_;
    EventDetailInformationView* information_;
    KPlainButton* trash_;
    KText* trashText_;
};

}  // namespace kelvo
