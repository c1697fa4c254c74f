/*
 * Builds the page's widgets once and then updates them in place from each ListPage passed to
 * `apply`. The hero card and the footer are the exceptions: they are deleted and made again when
 * what they depend on changes. Clicks go out through the callbacks in `actions_`, each tested
 * before use because a caller may leave it empty. The click handlers do not touch the page's
 * content; that changes in `apply`.
 */
#include "Kelvo/Views/List/ListPageView.hpp"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "Kelvo/Theme/Containers/KScrollView.hpp"
#include "Kelvo/Theme/Controls/KButton.hpp"
#include "Kelvo/Theme/Controls/KPillSelector.hpp"
#include "Kelvo/Theme/Text/KText.hpp"
#include "Kelvo/Views/List/EmptyStates.hpp"
#include "Kelvo/Views/List/EventHeroCard.hpp"
#include "Kelvo/Views/List/ListBanner.hpp"
#include "Kelvo/Views/List/ListTexts.hpp"

namespace kelvo {
namespace {

// Wraps a widget in a holder that carries the margins. Hiding the holder takes the margins away
// too, whereas hiding only the banner would leave its 14 pixels of bottom margin in the column.
QWidget* inset(QWidget* content, const QMargins& margins) {
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(margins);
    layout->addWidget(content);
    return holder;
}

}  // namespace

// actions_ is declared first in the class, so it is already set when rows_ is built from it; the
// parameter has been moved from by then.
ListPageView::ListPageView(Actions actions, QWidget* parent)
    : QWidget(parent),
      actions_(std::move(actions)),
      title_(new KText(QString(), titlePoints, QFont::Medium, ThemeColorSlot::textPrimary)),
      date_(new KText(QString(), datePoints, QFont::Normal, ThemeColorSlot::textSecondary)),
      tabs_(new KPillSelector),
      conflicts_(new ListBanner("exclamationmark.triangle", QString::fromUtf8(ListTexts::conflictBannerAction),
                                QString::fromUtf8(ListTexts::conflictBannerLabel))),
      duplicates_(new ListBanner("square.on.square", QString::fromUtf8(ListTexts::duplicateBannerAction),
                                 QString::fromUtf8(ListTexts::duplicateBannerLabel))),
      content_(new QStackedWidget),
      empty_(new EmptyStateView),
      noResults_(new NoResultsView),
      rows_(new EventListRows(actions_.rows)) {
    setObjectName(QStringLiteral("listPage"));
    tabs_->setObjectName(QStringLiteral("tabPills"));
    // The order fixes the indexes: 0 is upcoming and 1 is past, as `apply` selects them.
    tabs_->setOptions({QString::fromUtf8(ListTexts::upcomingTab), QString::fromUtf8(ListTexts::pastTab)});
    tabs_->setAccessibleName(QString::fromUtf8(ListTexts::tabsLabel));
    connect(tabs_, &KPillSelector::selectionWritten, this, [this](int index) {
        if (actions_.chooseTab) actions_.chooseTab(index);
    });
    connect(conflicts_, &QAbstractButton::clicked, this, [this] {
        if (actions_.showConflicts) actions_.showConflicts();
    });
    connect(duplicates_, &QAbstractButton::clicked, this, [this] {
        if (actions_.showDuplicates) actions_.showDuplicates();
    });
    connect(empty_->newDayButton(), &QAbstractButton::clicked, this, [this] {
        if (actions_.newDay) actions_.newDay();
    });
    connect(empty_->festivalsButton(), &QAbstractButton::clicked, this, [this] {
        if (actions_.showFestivals) actions_.showFestivals();
    });

    auto* heading = new QVBoxLayout;
    heading->setSpacing(headingSpacing);
    heading->addWidget(title_);
    heading->addWidget(date_);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(horizontalMargin, headerTopMargin, horizontalMargin, headerBottomMargin);
    header->addLayout(heading);
    header->addStretch();
    header->addWidget(tabs_, 0, Qt::AlignVCenter);

    const QMargins bannerMargins(horizontalMargin, 0, horizontalMargin, bannerBottomMargin);
    conflictHolder_ = inset(conflicts_, bannerMargins);
    duplicateHolder_ = inset(duplicates_, bannerMargins);

    auto* scrolled = new QWidget;
    scrollLayout_ = new QVBoxLayout(scrolled);
    scrollLayout_->setContentsMargins(horizontalMargin, 0, horizontalMargin, scrollBottomMargin);
    scrollLayout_->setSpacing(columnSpacing);
    scrollLayout_->addWidget(rows_);
    // Takes up spare height so that a short list stays at the top.
    scrollLayout_->addStretch();
    scroll_ = new KScrollView(true, scrolled);
    scroll_->setObjectName(QStringLiteral("listScroll"));
    rows_->setViewport(scroll_->viewport());

    content_->addWidget(empty_);
    content_->addWidget(noResults_);
    content_->addWidget(scroll_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addWidget(conflictHolder_);
    layout->addWidget(duplicateHolder_);
    // Only the content stretches, which keeps the footer at the bottom edge.
    layout->addWidget(content_, 1);
    footerSlot_ = new QVBoxLayout;
    footerSlot_->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(footerSlot_);
}

void ListPageView::apply(const ListPage& page, Date now, const std::optional<UUID>& pinnedID, const TimeZone& timeZone) {
    title_->setText(page.title);
    date_->setText(page.dateText);
    tabs_->setSelection(page.past ? 1 : 0);
    conflictHolder_->setVisible(page.conflictBanner.has_value());
    if (page.conflictBanner) conflicts_->setText(*page.conflictBanner);
    duplicateHolder_->setVisible(page.duplicateBanner.has_value());
    if (page.duplicateBanner) duplicates_->setText(*page.duplicateBanner);

    switch (page.content) {
        case ListPage::Content::empty: content_->setCurrentWidget(empty_); break;
        case ListPage::Content::noResults:
            noResults_->setState(page.noResultsSymbol, page.noResultsText);
            content_->setCurrentWidget(noResults_);
            break;
        case ListPage::Content::rows: content_->setCurrentWidget(scroll_); break;
    }
    // Run for every content state: an empty or no-results page has no hero and no rows, so these
    // calls clear what the previous page left.
    applyHero(page, now, timeZone);
    rows_->setDays(page.rows, now, page.past, pinnedID);

    // footerCount_ starts without a value, which differs from every number, so the first call
    // builds a footer even for 0 days. After that, going from 3 to 3 keeps the widget and from 3
    // to 4 replaces it. The count is stored even if the factory returns null, so it is not asked
    // again until the count changes.
    if (actions_.footer && footerCount_ != page.count) {
        footerCount_ = page.count;
        delete footer_;
        footer_ = actions_.footer(page.count);
        if (footer_) footerSlot_->addWidget(footer_);
    }
}

void ListPageView::applyHero(const ListPage& page, Date now, const TimeZone& timeZone) {
    if (!page.hero) {
        // hero_ is a QPointer and becomes null when the card is deleted, so a repeated call
        // without a hero deletes null, which does nothing.
        delete hero_;
        return;
    }
    const QString dateLine = ListPageModel::heroDateLine(*page.hero, now, timeZone);
    // The card is kept only if day, date line and moment are all unchanged. The zone is not
    // compared itself; it counts through the date line made from it.
    if (hero_ && hero_->day() == page.hero && hero_->dateLine() == dateLine && heroNow_ == now) return;
    delete hero_;
    heroNow_ = now;
    hero_ = new EventHeroCard(page.hero, now, dateLine);
    // Copied so that the handlers hold the day themselves; `page` need not outlive this call.
    const EventReference day = page.hero;
    connect(hero_, &QAbstractButton::clicked, this, [this, day] {
        if (actions_.rows.open) actions_.rows.open(day);
    });
    hero_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(hero_, &QWidget::customContextMenuRequested, this, [this, day](const QPoint& position) {
        if (actions_.rows.menu && hero_) actions_.rows.menu(day, hero_->mapToGlobal(position));
    });
    scrollLayout_->insertWidget(0, hero_);
}

}  // namespace kelvo
