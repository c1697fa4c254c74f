#pragma once

#include <memory>
#include <optional>
#include <type_traits>

#include <QPointer>
#include <QWidget>

#include "Kelvo/Theme/Environment/KBinding.hpp"
#include "Kelvo/Views/List/FooterBar.hpp"
#include "Kelvo/Views/List/RowActions.hpp"
#include "Kelvo/Views/MainWindow/EventQuery.hpp"
#include "Kelvo/Views/MainWindow/MainWindowModel.hpp"
#include "Kelvo/Views/MainWindow/ViewServices.hpp"

class QMenu;
class QShortcut;
class QStackedWidget;

namespace kelvo {

class BackupCommands;
class EventCalendarView;
class EventDetailView;
class FooterModel;
class KGhostButton;
class KParagraph;
class KText;
template <class Item>
class KItemPresentation;
class ListPageView;
class MainTopBar;

// The main window's content: the top bar, the account and unreadable-revision banners, and the
// recovery page, a day's page, the list or the calendar; also every overlay the window opens and
// its two alerts. Wrapped, top bar included, in the overlay host.
class EventListView : public QWidget {
    Q_OBJECT

public:
    explicit EventListView(ViewServices& services, QWidget* parent = nullptr);
    ~EventListView() override;

    EventQuery& query() { return *query_; }
    MainWindowModel& model() { return *model_; }
    RowActions& actions() { return actions_; }

    MainTopBar* topBar() const { return topBar_; }
    QWidget* accountBanner() const { return accountBanner_; }
    KParagraph* unsupportedBanner() const { return unsupported_; }
    QWidget* unsupportedHolder() const { return unsupportedHolder_; }
    QStackedWidget* content() const { return content_; }
    ListPageView* listPage() const { return listPage_; }
    // None without the backups in the services.
    BackupCommands* backupCommands() const { return backupCommands_.get(); }
    FooterModel* footerModel() const { return footerModel_.get(); }
    // The footer under the calendar; none outside the calendar or without the backups.
    FooterBar* calendarFooter() const { return calendarFooter_; }
    // The month calendar; none until the calendar has shown.
    EventCalendarView* calendarView() const { return calendarView_; }
    // The page shown for the current content, if any.
    QWidget* shownPage() const;
    // The overlay of the open editor; none while it is closed.
    std::optional<UUID> editorOverlay() const;

    // The context menu of a day, as it would open at `position`.
    QMenu* makeMenu(const EventReference& day);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int bannerMargin = 12;
    static constexpr qreal bannerPoints = 12;

    void apply();
    // Ctrl+F goes to the search field; Esc closes a day's page.
    void followKeys();
    void presentOverlays();
    void followEditorRoute();
    template <class Page>
    void showPage(QPointer<Page>& page, std::type_identity_t<Page>* made);
    // The calendar with the footer under it, which counts the days of the month shown.
    QWidget* calendarPage();

    ViewServices& services_;
    std::unique_ptr<EventQuery> query_;
    std::unique_ptr<MainWindowModel> model_;
    RowActions actions_;
    std::unique_ptr<FooterModel> footerModel_;
    std::unique_ptr<BackupCommands> backupCommands_;

    MainTopBar* topBar_;
    QWidget* accountBanner_;
    KText* accountText_;
    KGhostButton* retry_;
    KParagraph* unsupported_;
    QWidget* unsupportedHolder_;
    QStackedWidget* content_;
    ListPageView* listPage_;
    QPointer<QWidget> recovery_;
    QPointer<EventDetailView> detail_;
    QShortcut* closePage_ = nullptr;
    QPointer<QWidget> calendar_;
    EventCalendarView* calendarView_ = nullptr;
    QPointer<FooterBar> calendarFooter_;
    EventReference detailDay_;
    std::optional<Date> detailOccurrence_;

    KState<std::optional<EditorRoute>> shownEditor_;
    KItemPresentation<EditorRoute>* editorPresentation_ = nullptr;
};

}  // namespace kelvo
