#pragma once

#include <functional>
#include <optional>

#include <QPointer>
#include <QWidget>

#include "Kelvo/Views/List/EventHeroCard.hpp"
#include "Kelvo/Views/List/EventListRows.hpp"
#include "Kelvo/Views/List/ListPageModel.hpp"

class QStackedWidget;
class QVBoxLayout;

namespace kelvo {

class EmptyStateView;
class KPillSelector;
class KScrollView;
class KText;
class ListBanner;
class NoResultsView;

// The list of days: the header with the tabs, the repair banners, then the empty state, the
// no-results state or the hero above the rows, and the footer. It draws what the model worked out.
class ListPageView : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void(int index)> chooseTab;
        std::function<void()> showConflicts;
        std::function<void()> showDuplicates;
        std::function<void()> newDay;
        std::function<void()> showFestivals;
        EventListRows::Actions rows;
        // The footer for a count of days; none leaves the slot empty.
        std::function<QWidget*(int count)> footer;
    };

    explicit ListPageView(Actions actions, QWidget* parent = nullptr);

    void apply(const ListPage& page, Date now, const std::optional<UUID>& pinnedID, const TimeZone& timeZone);

    KText* title() const { return title_; }
    KText* dateText() const { return date_; }
    KPillSelector* tabs() const { return tabs_; }
    ListBanner* conflictBanner() const { return conflicts_; }
    ListBanner* duplicateBanner() const { return duplicates_; }
    QStackedWidget* content() const { return content_; }
    EmptyStateView* emptyState() const { return empty_; }
    NoResultsView* noResults() const { return noResults_; }
    KScrollView* scroll() const { return scroll_; }
    EventHeroCard* hero() const { return hero_; }
    EventListRows* rows() const { return rows_; }
    QWidget* footer() const { return footer_; }

private:
    static constexpr qreal titlePoints = 24;
    static constexpr qreal datePoints = 12;
    static constexpr int headingSpacing = 6;
    static constexpr int horizontalMargin = 30;
    static constexpr int headerTopMargin = 26;
    static constexpr int headerBottomMargin = 20;
    static constexpr int bannerBottomMargin = 14;
    static constexpr int scrollBottomMargin = 16;
    // Between the hero and the rows.
    static constexpr int columnSpacing = 16;

    void applyHero(const ListPage& page, Date now, const TimeZone& timeZone);

    Actions actions_;
    KText* title_;
    KText* date_;
    KPillSelector* tabs_;
    QWidget* conflictHolder_;
    ListBanner* conflicts_;
    QWidget* duplicateHolder_;
    ListBanner* duplicates_;
    QStackedWidget* content_;
    EmptyStateView* empty_;
    NoResultsView* noResults_;
    KScrollView* scroll_;
    QVBoxLayout* scrollLayout_;
    QPointer<EventHeroCard> hero_;
    Date heroNow_;
    EventListRows* rows_;
    QVBoxLayout* footerSlot_;
    QPointer<QWidget> footer_;
    std::optional<int> footerCount_;
};

}  // namespace kelvo
