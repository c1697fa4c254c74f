/*
 * Keeps a tray item and its panel in step with the label model, the settings and the system
 * appearance. start() builds both and connects the signals; after that a state or style change
 * goes through updateLabel(), which composes the label and stores it, and handOver() tints the
 * stored label and gives it to the item. An appearance change or a replaced item needs only
 * handOver(), since the label itself is the same. Clicks on the item arrive at toggle(), which
 * closes the panel or opens it through show().
 */
#include "Kelvo/Services/MenuBar/MenuBarController.hpp"

#include <QMetaObject>

#include "Kelvo/Services/MenuBar/MenuBarLabelModel.hpp"
#include "Kelvo/Services/Shell/AppClock.hpp"
#include "Kelvo/Services/Shell/AppRouter.hpp"
#include "Kelvo/Services/Shell/AppSurface.hpp"
#include "KelvoPlatform/Appearance/SystemAppearance.hpp"
#include "KelvoPlatform/Tray/PanelTint.hpp"
#include "KelvoPlatform/UserDefaults.hpp"

namespace kelvo {
namespace {

QString setting(const UserDefaults& defaults, const char* key, const char* absent) {
    return QString::fromStdString(defaults.string(key).value_or(absent));
}

// Hosts leave their own gap between the icon and the label.
QString withoutImageGap(const QString& title) { return title.startsWith(QChar(0x2002)) ? title.mid(1) : title; }

}  // namespace

MenuBarController::Environment MenuBarController::Environment::application() {
    return {
        .labels = MenuBarLabelModel::shared(),
        .defaults = UserDefaults::standard(),
        .appearance = SystemAppearance::shared(),
        .makeStatusItem = [] { return StatusItem::make(); },
        .tickClock = [] { AppClock::shared().tick(false); },
        .surface = [](QWidget* content) -> QWidget* { return new AppSurface(content); },
        .monotonicClock = PanelWindow::steadyClock(),
        .panelTint = [](bool systemDark) { return PanelTint::textColor(systemDark); },
    };
}

MenuBarController::MenuBarController(Environment environment, QObject* parent)
    : QObject(parent), environment_(std::move(environment)),
      panelFactory_([](const PanelContext&) { return new QWidget; }) {}

MenuBarController::~MenuBarController() = default;

// The instance is never deleted. Only the show-main action is set here; the quit action and the
// panel's content factory must be supplied before start() for the panel to have them.
MenuBarController& MenuBarController::shared() {
    static MenuBarController* const controller = [] {
        auto* made = new MenuBarController(Environment::application());
        made->setShowMain([] { AppRouter::shared().showMain(); });
        return made;
    }();
    return *controller;
}

QString MenuBarController::menuBarStyle() const { return setting(environment_.defaults, "menuBarStyle", "compact"); }
QString MenuBarController::sortMode() const { return setting(environment_.defaults, "sortMode", "daysAsc"); }

void MenuBarController::start() {
    // The item doubles as the mark that start() has run, so a second call cannot build another
    // panel or connect the signals twice.
    if (item_) return;
    useItem(environment_.makeStatusItem());
    // These starting values are what settingsChanged() compares with, so only a later change of
    // either setting causes work.
    lastSortMode_ = sortMode();
    lastMenuBarStyle_ = menuBarStyle();

    panel_ = std::make_unique<PanelWindow>(environment_.monotonicClock);
    const PanelContext context{
        .labels = environment_.labels,
        .onBackgroundChange =
            [panel = QPointer<PanelWindow>(panel_.get())](QColor color) {
                // The content may hold this callback longer than the panel lives; the QPointer
                // turns null then and the colour is dropped.
                if (panel) panel->setBackground(color);
            },
        .showMain = [this] { if (showMain_) showMain_(); },
        .quit = [this] { if (quit_) quit_(); },
    };
    // The factory is called once, here, so one set after start() has no effect.
    QWidget* content = panelFactory_(context);
    panel_->setContent(environment_.surface ? environment_.surface(content) : content);

    // Redraws come on a later turn, after the new value is stored, and never outlive the controller.
    connect(&environment_.labels, &MenuBarLabelModel::stateChanged, this,
            [this] { QMetaObject::invokeMethod(this, &MenuBarController::updateLabel, Qt::QueuedConnection); });
    connect(&environment_.defaults, &UserDefaults::didChange, this,
            [this] { QMetaObject::invokeMethod(this, &MenuBarController::settingsChanged, Qt::QueuedConnection); });
    connect(&environment_.appearance, &SystemAppearance::changed, this, &MenuBarController::handOver);

    // If this refresh changes the state it also queues an updateLabel(). The direct call below
    // draws at once, and the queued one then finds the same state and style and returns.
    environment_.labels.refresh();
    updateLabel();
}

// Replacing the item destroys the former one, which ends its click connection too. A null point,
// (0, 0), is taken as no position, and the panel then picks its own place.
void MenuBarController::useItem(std::unique_ptr<StatusItem> item) {
    item_ = std::move(item);
    connect(item_.get(), &StatusItem::activated, this, [this](QPoint at) {
        toggle(at.isNull() ? std::nullopt : std::optional<QPoint>(at));
    });
}

void MenuBarController::adoptTray() {
    if (!item_ || item_->isAvailable()) return;
    // The new item is tried before the old one is given up, so a desktop still without a tray
    // keeps the item it had.
    auto item = environment_.makeStatusItem();
    if (!item->isAvailable()) return;
    useItem(std::move(item));
    // updateLabel() would return early here because state and style have not changed, so the
    // stored label is handed over directly.
    handOver();
}

void MenuBarController::settingsChanged() {
    // A new sort mode can change which day is featured, so the model recomputes and its signal
    // redraws the label if the state differs. The style is not part of that state, so a new style
    // has to redraw the label itself.
    if (const QString mode = sortMode(); mode != lastSortMode_) {
        lastSortMode_ = mode;
        environment_.labels.refresh();
    }
    if (const QString style = menuBarStyle(); style != lastMenuBarStyle_) {
        lastMenuBarStyle_ = style;
        updateLabel();
    }
}

void MenuBarController::updateLabel() {
    if (!item_) return;
    const QString style = menuBarStyle();
    const MenuBarLabelModel::State& state = environment_.labels.state();
    // Both remembered values are empty until the first draw, so the first call always gets past
    // this check.
    if (lastRenderedState_ == state && lastRenderedStyle_ == style) return;
    lastRenderedState_ = state;
    lastRenderedStyle_ = style;
    lastLabel_ = MenuBarLabelPresenter::present(state, style, environment_.labels.eventIcon());
    handOver();
}

void MenuBarController::handOver() {
    if (!item_ || !lastLabel_) return;
    const QColor tint = environment_.panelTint(environment_.appearance.isDark());
    // A missing image becomes an empty QImage, a template takes the panel's tint, and any other
    // image, such as a custom icon's thumbnail, keeps its own colours.
    const auto finished = [&](const std::optional<StatusItemImage>& image) {
        if (!image) return QImage();
        return image->isTemplate ? PanelTint::tinted(image->pixels, tint) : image->pixels;
    };
    const auto symbol = MenuBarLabelPresenter::calendarSymbol();
    item_->setLook({
        .image = finished(lastLabel_->image),
        .fallbackIcon = finished(symbol),
        .title = withoutImageGap(lastLabel_->title),
        .toolTip = lastLabel_->toolTip,
        .accessibleLabel = lastLabel_->accessibleLabel,
    });
}

bool MenuBarController::isPanelShown() const { return panel_ && panel_->isVisible(); }

void MenuBarController::show(std::optional<QPoint> at) {
    if (!item_ || !item_->isAvailable() || !panel_ || isPanelShown()) return;
    // The clock ticks before the panel appears, so that its content can be up to date when it is
    // first seen.
    if (environment_.tickClock) environment_.tickClock();
    panel_->showAt(at);
}

void MenuBarController::toggle(std::optional<QPoint> at) {
    if (!panel_) return;
    if (isPanelShown()) {
        closePanel();
        return;
    }
    // Checked only when a click would open the panel: closing has been handled above, and a direct
    // show() does not ask.
    if (panel_->ignoresActivation()) return;
    show(at);
}

void MenuBarController::closePanel() {
    if (panel_) panel_->hide();
}

}  // namespace kelvo
