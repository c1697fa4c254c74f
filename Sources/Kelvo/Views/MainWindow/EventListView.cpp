/*
 * Puts together the main window's content: a top bar, two banners and a stack showing one page at
 * a time. The model reduces the services and the query to one state; its changed signal runs
 * apply, which writes that state into the widgets and picks the page. Input goes the other way,
 * into the model, the router or the row actions. Sheets, the editor and the alert hang on
 * bindings, so a changed flag or value opens them and closing them writes it back. The footer and
 * the import preview depend on the backup commands, which exist only when both backups and dialogs
 * are supplied.
 */
#include "Kelvo/Views/MainWindow/EventListView.hpp"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "Kelvo/Services/Shell/AppTimeZone.hpp"
#include "Kelvo/Theme/Controls/KButton.hpp"
#include "Kelvo/Theme/Controls/KIconButton.hpp"
#include "Kelvo/Theme/Controls/KPillSelector.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/ThemeColor.hpp"
#include "Kelvo/Theme/Overlays/KDialogButton.hpp"
#include "Kelvo/Theme/Overlays/KItemPresentation.hpp"
#include "Kelvo/Theme/Overlays/KOverlayModifiers.hpp"
#include "Kelvo/Theme/Overlays/KOverlayStore.hpp"
#include "Kelvo/Theme/Overlays/KPresentation.hpp"
#include "Kelvo/Theme/Text/KLineEdit.hpp"
#include "Kelvo/Theme/Text/KParagraph.hpp"
#include "Kelvo/Theme/Text/KText.hpp"
#include "Kelvo/Views/Calendar/EventCalendarView.hpp"
#include "Kelvo/Views/Detail/DetailModel.hpp"
#include "Kelvo/Views/Detail/EventDetailView.hpp"
#include "Kelvo/Views/Festivals/FestivalPickerView.hpp"
#include "Kelvo/Views/List/BackupCommands.hpp"
#include "Kelvo/Views/List/FooterBar.hpp"
#include "Kelvo/Views/List/FooterModel.hpp"
#include "Kelvo/Views/List/ImportPreviewView.hpp"
#include "Kelvo/Views/List/ListPageView.hpp"
#include "Kelvo/Views/List/RecoveryView.hpp"
#include "Kelvo/Views/MainWindow/MainTopBar.hpp"
#include "Kelvo/Views/MainWindow/MainWindowTexts.hpp"
#include "Kelvo/Views/MainWindow/SearchField.hpp"
#include "Kelvo/Views/MainWindow/StandInView.hpp"
#include "Kelvo/Views/Repair/ConflictResolutionView.hpp"
#include "Kelvo/Views/Repair/DuplicateResolutionView.hpp"
#include "Kelvo/Views/Repair/TrashView.hpp"

namespace kelvo {
namespace {

// Makes a two-way binding from a router flag's getter, setter and change signal. The router is
// captured by reference and must outlive the binding.
KBinding<bool> routerFlag(AppRouter& router, bool (AppRouter::*get)() const, void (AppRouter::*set)(bool),
                          void (AppRouter::*signal)()) {
    return KBinding<bool>::property(
        &router, [&router, get] { return (router.*get)(); }, [&router, set](const bool& value) { (router.*set)(value); },
        signal);
}

}  // namespace

// The query has to exist before the model and the row actions, since both take a reference to it.
// Widgets made here get their parent later, from the layouts.
EventListView::EventListView(ViewServices& services, QWidget* parent)
    : QWidget(parent),
      services_(services),
      query_(std::make_unique<EventQuery>(services.store, services.clock)),
      model_(std::make_unique<MainWindowModel>(services, *query_)),
      actions_(services, *query_),
      topBar_(new MainTopBar),
      accountBanner_(new QWidget),
      accountText_(new KText(QString(), bannerPoints, QFont::Normal, ThemeColorSlot::textPrimary)),
      retry_(new KGhostButton(QString::fromUtf8(MainWindowTexts::retryButton))),
      unsupported_(new KParagraph(QString::fromUtf8(MainWindowTexts::unsupportedBanner), bannerPoints, QFont::Normal,
                                  ThemeColorSlot::accent)),
      unsupportedHolder_(new QWidget),
      content_(new QStackedWidget) {
    setObjectName(QStringLiteral("eventListView"));
    AppRouter& router = services_.router;
    // Both services are needed, and the two objects are made together. Later code therefore tests
    // backupCommands_ alone before it uses footerModel_ too.
    if (services_.backups && services_.dialogs) {
        footerModel_ = std::make_unique<FooterModel>(services_, *query_);
        backupCommands_ =
            std::make_unique<BackupCommands>(services_, *query_, *model_, *services_.backups, *services_.dialogs);
    }

    connect(topBar_->viewModePills(), &KPillSelector::selectionWritten, this,
            [this](int index) { model_->chooseViewMode(index); });
    connect(topBar_->search()->field(), &QLineEdit::textChanged, this, [this](const QString& text) { model_->setSearch(text); });
    connect(topBar_->newDayButton(), &QAbstractButton::clicked, this, [this] {
        if (services_.newDay) services_.newDay();
    });
    connect(topBar_->settingsButton(), &QAbstractButton::clicked, this, [this] {
        if (services_.closeTrayPanel) services_.closeTrayPanel();
        // The router hands out a function: the first parentheses fetch it, the second run it, and
        // the test before skips the call while none is set.
        if (services_.router.openPreferences()) services_.router.openPreferences()();
        window()->raise();
        window()->activateWindow();
    });

    accountBanner_->setObjectName(QStringLiteral("accountBanner"));
    retry_->setAccessibleName(retry_->text());
    auto* accountLayout = new QHBoxLayout(accountBanner_);
    accountLayout->setContentsMargins(bannerMargin, bannerMargin, bannerMargin, bannerMargin);
    accountLayout->addStretch();
    accountLayout->addWidget(accountText_);
    accountLayout->addWidget(retry_);
    accountLayout->addStretch();
    // No completion function is passed. The banner is not touched here; its text and visibility
    // change when the model reports a new state and apply runs.
    connect(retry_, &QAbstractButton::clicked, this, [this] { services_.guard.retryAccountVerificationIfNeeded({}); });
    unsupported_->setObjectName(QStringLiteral("unsupportedBanner"));
    auto* unsupportedLayout = new QHBoxLayout(unsupportedHolder_);
    unsupportedLayout->setContentsMargins(bannerMargin, bannerMargin, bannerMargin, bannerMargin);
    unsupportedLayout->addWidget(unsupported_, 0, Qt::AlignHCenter);

    // The list page gets functions instead of the model and the router, so what a click on it
    // leads to is decided here.
    ListPageView::Actions pageActions;
    pageActions.chooseTab = [this](int index) { model_->chooseTab(index); };
    pageActions.showConflicts = [this] { model_->setShowingConflicts(true); };
    pageActions.showDuplicates = [this] { model_->setShowingDuplicates(true); };
    pageActions.newDay = [this] { services_.router.create(std::nullopt); };
    pageActions.showFestivals = [this] { services_.router.setShowingFestivals(true); };
    pageActions.rows.open = [this](const EventReference& day) { actions_.open(*day); };
    pageActions.rows.togglePin = [this](const EventReference& day) { actions_.togglePin(*day); };
    pageActions.rows.menu = [this](const EventReference& day, const QPoint& position) {
        QMenu* menu = makeMenu(day);
        // popup returns at once, so the menu has to live on after this function. Deleting it on
        // close keeps used menus from piling up as children of this view.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(position);
    };
    if (backupCommands_) {
        // The list page supplies the count when it asks for a footer. Without backup commands the
        // replaceable content's footer function is passed on instead, which may be empty.
        pageActions.footer = [this](int count) -> QWidget* { return new FooterBar(*footerModel_, *backupCommands_, count); };
    } else {
        pageActions.footer = services_.contents.footer;
    }
    listPage_ = new ListPageView(std::move(pageActions));
    content_->addWidget(listPage_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(topBar_);
    layout->addWidget(accountBanner_);
    layout->addWidget(unsupportedHolder_);
    // Only the stack stretches, so the pages get all spare height and the bar and banners keep
    // their own.
    layout->addWidget(content_, 1);

    // The order matters: apply enables and disables the Esc shortcut made in followKeys, and
    // followEditorRoute relies on the presentation made in presentOverlays. The last two calls
    // take over a route and a state that were set before the signals were connected.
    followKeys();
    connect(model_.get(), &MainWindowModel::changed, this, &EventListView::apply);
    presentOverlays();
    connect(&router, &AppRouter::editorChanged, this, &EventListView::followEditorRoute);
    followEditorRoute();
    apply();
}

// Defined here because the members held by unique_ptr need their complete types to be deleted.
EventListView::~EventListView() = default;

void EventListView::paintEvent(QPaintEvent*) {
    const KEnv& env = KEnv::of(this);
    // The colour is read from the theme at each paint, so a change of look needs no more than a
    // repaint.
    QPainter(this).fillRect(rect(), themeColor(env.theme, ThemeColorSlot::background, env.dark));
}

void EventListView::followKeys() {
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        SearchField* search = topBar_->search();
        // The top bar can hide the search field for some content, and the shortcut then does
        // nothing.
        if (!search->isVisible()) return;
        search->field()->setFocus(Qt::ShortcutFocusReason);
        // Selects the old search, so typing replaces it.
        search->field()->selectAll();
    });
    // Only a day's page closes on Esc; elsewhere the key is the focused control's.
    closePage_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    closePage_->setEnabled(false);
    // Esc clears the router's selection and leaves the page alone; the page goes once the model
    // reports other content.
    connect(closePage_, &QShortcut::activated, this, [this] { services_.router.setSelectedID(std::nullopt); });
}

QWidget* EventListView::shownPage() const { return content_->currentWidget(); }

// Puts a new page into the stack in place of the one the pointer holds, without making it the
// current one; callers do that next. The old page is deleted later, from the event loop, because
// the call may come from one of its own signals. Page is deduced from the pointer alone, so a
// QPointer<QWidget> also accepts a RecoveryView.
template <class Page>
void EventListView::showPage(QPointer<Page>& page, std::type_identity_t<Page>* made) {
    if (page) {
        content_->removeWidget(page);
        page->deleteLater();
    }
    page = made;
    content_->addWidget(made);
}

// Runs once at the end of the constructor and again at each change of the model, so it reuses
// pages where it can. Building them anew each time would lose what the user has scrolled to or
// selected.
void EventListView::apply() {
    const MainWindowModel::State& state = model_->state();
    accountBanner_->setVisible(state.accountBanner.has_value());
    // A hidden banner keeps its last text; it is written only when there is one to show.
    if (state.accountBanner) accountText_->setText(*state.accountBanner);
    unsupportedHolder_->setVisible(state.unsupportedBanner);
    topBar_->setItemsShown(state.topBarItems);
    topBar_->viewModePills()->setSelection(state.viewModePill);

    switch (state.content) {
        case MainWindowModel::Content::recovery:
            if (!recovery_) {
                const auto& make = services_.contents.recovery;
                BackupCommands* commands = backupCommands_.get();
                if (commands) {
                    showPage(recovery_, new RecoveryView(state.recoveryError, [commands] { commands->importBackup(); },
                                                         [commands] { commands->openDataFolder(); }));
                } else {
                    showPage(recovery_, make ? make(state.recoveryError) : new StandInView(state.recoveryError));
                }
            }
            content_->setCurrentWidget(recovery_);
            break;
        case MainWindowModel::Content::detail:
            // A new page is made for another day or another occurrence of the same day: going from
            // a day's first occurrence to its second rebuilds it. When id and occurrence match but
            // the reference differs, as after an edit was saved, the existing page only receives
            // the new day.
            if (!detail_ || detailDay_->id() != state.detailDay->id() || detailOccurrence_ != state.occurrence) {
                detailOccurrence_ = state.occurrence;
                showPage(detail_, new EventDetailView(services_, actions_, state.detailDay, state.occurrence));
                detail_->setObjectName(QStringLiteral("detailPage"));
            } else if (detailDay_ != state.detailDay) {
                // The same day stored anew: shown in place, so its scroll, selection and share dialog stay.
                detail_->model().setDay(state.detailDay);
            }
            detailDay_ = state.detailDay;
            content_->setCurrentWidget(detail_);
            break;
        case MainWindowModel::Content::list:
            // The time, the pinned day and the time zone are read afresh at each run and handed
            // over along with the list's state.
            listPage_->apply(state.list, services_.clock.now(), services_.pins.pinnedID(),
                             AppTimeZone::current(services_.defaults));
            content_->setCurrentWidget(listPage_);
            break;
        case MainWindowModel::Content::calendar:
            // calendarPage also sets calendarView_ and, with backup commands, calendarFooter_, so
            // it must have run before the lines below use them.
            if (!calendar_) showPage(calendar_, calendarPage());
            calendarView_->apply(state.calendar, model_->search());
            // The footer was made with a count of 0 and gets the real one here. It is null when
            // there are no backup commands.
            if (calendarFooter_) calendarFooter_->setCount(state.calendar->eventCount());
            content_->setCurrentWidget(calendar_);
            break;
    }
    // Esc is taken only while a day's page is shown. Left enabled, the shortcut would take the key
    // from the search field or a list control.
    closePage_->setEnabled(state.content == MainWindowModel::Content::detail);
    if (state.content != MainWindowModel::Content::detail && detail_) {
        content_->removeWidget(detail_);
        detail_->deleteLater();
        detailDay_.reset();
    }
}

// Builds the calendar with its own footer below it, in one widget that the stack can hold as a
// page. The caller puts it in the stack and fills it.
QWidget* EventListView::calendarPage() {
    MainWindowModel* model = model_.get();
    // The shown month lives in the model. The view reads and writes it through this binding, so
    // the month does not depend on the calendar page.
    calendarView_ = new EventCalendarView(
        services_, KBinding<CalendarMonth>::property(
                       model, [model] { return model->calendarMonth(); },
                       [model](const CalendarMonth& month) { model->setCalendarMonth(month); },
                       &MainWindowModel::calendarMonthChanged));
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(calendarView_, 1);
    if (backupCommands_) {
        calendarFooter_ = new FooterBar(*footerModel_, *backupCommands_, 0);
        layout->addWidget(calendarFooter_);
    }
    return page;
}

// The menu is a child of this view and is not deleted on close by itself; the caller has to ask
// for that.
QMenu* EventListView::makeMenu(const EventReference& day) {
    auto* menu = new QMenu(this);
    for (const RowMenuItem& item : RowActions::menuItems(services_.pins.isPinned(day->id()))) {
        if (item.kind == RowMenuItem::Kind::separator) {
            menu->addSeparator();
            continue;
        }
        // The day is captured by value, so it stays alive while the menu is open even if the list
        // is refreshed meanwhile. The kind is copied as well, because item belongs to a list that
        // ends with the loop.
        menu->addAction(item.title, this, [this, day, kind = item.kind] { actions_.perform(kind, *day); });
    }
    return menu;
}

// Gives the id of the editor's overlay, or nothing while no editor is shown or its presentation
// has not been made yet.
std::optional<UUID> EventListView::editorOverlay() const {
    if (!shownEditor_.get() || !editorPresentation_) return std::nullopt;
    return editorPresentation_->id();
}

// Brings the shown editor in line with the router's route. shownEditor_ is what the overlay
// follows, so setting it opens the editor and emptying it closes it; the model decides which of
// the four cases applies.
void EventListView::followEditorRoute() {
    AppRouter& router = services_.router;
    switch (MainWindowModel::editorChange(shownEditor_.get(), router.editor())) {
        case MainWindowModel::EditorChange::none: break;
        case MainWindowModel::EditorChange::open: shownEditor_.set(router.editor()); break;
        case MainWindowModel::EditorChange::close: shownEditor_.set(std::nullopt); break;
        case MainWindowModel::EditorChange::keepOpen: {
            // The open editor wins over the newly asked route: the router gets the shown route
            // back, so the two agree again, and the editor's window comes to the front. If the
            // overlay store or the window is not there, only the route is restored.
            router.setEditor(shownEditor_.get());
            const std::optional<UUID> overlay = editorOverlay();
            KOverlayStore* store = KEnv::of(this).overlayStore;
            if (overlay && store) {
                if (QWidget* panel = store->window(*overlay)) {
                    panel->raise();
                    panel->activateWindow();
                }
            }
            break;
        }
    }
}

// Ties every sheet, the editor, the import preview and the alert to a binding. It is called once,
// from the constructor; a second call would tie them all again.
void EventListView::presentOverlays() {
    AppRouter& router = services_.router;
    const ViewContents& contents = services_.contents;
    const auto made = [](const std::function<QWidget*()>& make, const QString& title) {
        return [make, title]() -> QWidget* { return make ? make() : new StandInView(title); };
    };

    // Closing the editor's overlay ends the route it was opened for.
    shownEditor_.binding().onChange(this, [this] {
        // The second test tells the two ways of closing apart. When the user closes the overlay,
        // the router still holds a route and it is cleared; when the router closed it, the route
        // is already empty and nothing is written.
        if (!shownEditor_.get() && services_.router.editor()) services_.router.setEditor(std::nullopt);
    });
    editorPresentation_ = new KItemPresentation<EditorRoute>(
        this, shownEditor_.binding(), QString::fromUtf8(MainWindowTexts::editorTitle),
        [this](const EditorRoute& route) -> QWidget* {
            // Stays empty for a new day, whose route has no eventID, and for an id the query does
            // not hold. The editor's function has to accept an empty day.
            EventReference day;
            if (route.eventID) {
                for (const EventReference& candidate : query_->events()) {
                    if (candidate->id() == *route.eventID) {
                        day = candidate;
                        break;
                    }
                }
            }
            const auto& make = services_.contents.editor;
            return make ? make(route, day) : new StandInView(QString::fromUtf8(MainWindowTexts::editorTitle));
        });
    const QString festivalsTitle = QString::fromUtf8(MainWindowTexts::festivalsTitle);
    // The flag is the only link between the router and the sheet: code that wants the sheet sets
    // the flag and needs no access to this view.
    kSheet(this, routerFlag(router, &AppRouter::showingFestivals, &AppRouter::setShowingFestivals, &AppRouter::showingFestivalsChanged),
           festivalsTitle, [this]() -> QWidget* { return new FestivalPickerView(services_, *query_); });
    const QString trashTitle = QString::fromUtf8(MainWindowTexts::trashTitle);
    kSheet(this, routerFlag(router, &AppRouter::showingTrash, &AppRouter::setShowingTrash, &AppRouter::showingTrashChanged),
           trashTitle, [this]() -> QWidget* { return new TrashView(services_); });
    const QString settingsTitle = QString::fromUtf8(MainWindowTexts::settingsTitle);
    kSheet(this, routerFlag(router, &AppRouter::showingSettings, &AppRouter::setShowingSettings, &AppRouter::showingSettingsChanged),
           settingsTitle, made(contents.settings, settingsTitle));
    // Whether conflicts and duplicates are shown is kept in the model and not in the router, so
    // these two sheets use bindings of their own in place of routerFlag.
    MainWindowModel* model = model_.get();
    const QString conflictsTitle = QString::fromUtf8(MainWindowTexts::conflictsTitle);
    kSheet(this,
           KBinding<bool>::property(
               model, [model] { return model->showingConflicts(); }, [model](const bool& value) { model->setShowingConflicts(value); },
               &MainWindowModel::showingConflictsChanged),
           conflictsTitle, [this]() -> QWidget* { return new ConflictResolutionView(services_); });
    const QString duplicatesTitle = QString::fromUtf8(MainWindowTexts::duplicatesTitle);
    kSheet(this,
           KBinding<bool>::property(
               model, [model] { return model->showingDuplicates(); },
               [model](const bool& value) { model->setShowingDuplicates(value); }, &MainWindowModel::showingDuplicatesChanged),
           duplicatesTitle, [this]() -> QWidget* { return new DuplicateResolutionView(services_); });

    if (BackupCommands* commands = backupCommands_.get()) {
        const UserDefaults* defaults = &services_.defaults;
        // The pending import is itself the item: a preview in the backup commands opens the view,
        // and an empty value closes it. The view reports back through two functions, one
        // confirming with the choice about settings, the other cancelling.
        new KItemPresentation<ImportPreview>(
            this,
            KBinding<std::optional<ImportPreview>>::property(
                commands, [commands] { return commands->importing(); },
                [commands](const std::optional<ImportPreview>& value) { commands->setImporting(value); },
                &BackupCommands::importingChanged),
            QString::fromUtf8(ImportPreview::title), [commands, defaults](const ImportPreview& preview) -> QWidget* {
                return new ImportPreviewView(
                    preview, *defaults, [commands](bool restoreSettings) { commands->confirmImport(restoreSettings); },
                    [commands] { commands->cancelImport(); });
            });
    }
    // Turns the model's optional message into a flag for the alert: true while there is a message.
    // Writing false clears the message; writing true is ignored, as it brings no text to show.
    const auto backupShown = KBinding<bool>::property(
        model, [model] { return model->message().has_value(); },
        [model](const bool& value) {
            if (!value) model->setMessage(std::nullopt);
        },
        &MainWindowModel::messageChanged);
    kAlert(this, QString::fromUtf8(MainWindowTexts::backupAlertTitle), backupShown,
           [model] {
               auto* ok = new KDialogButton(QString::fromUtf8(MainWindowTexts::okButton));
               ok->setDefault(true);
               // The button is also the connection's context, so the connection ends with it.
               // Clearing the message turns the flag false, and that closes the alert.
               QObject::connect(ok, &QAbstractButton::clicked, ok, [model] { model->setMessage(std::nullopt); });
               return QList<KDialogButton*>{ok};
           },
           [model] { return model->message().value_or(QString()); });
}

}  // namespace kelvo
