#include "Kelvo/Services/Shell/AppRouter.hpp"

namespace kelvo {
namespace {

// Writes the field and tells its observers, when the value differs.
template <typename Value, typename Signal>
void publish(AppRouter& router, Value& field, Value value, Signal changed) {
    if (field == value) return;
    field = std::move(value);
    emit(router.*changed)();
}

}  // namespace

AppRouter::AppRouter(UserDefaults& defaults, ActivationPolicy& policy, MainWindowController& windows, QObject* parent)
    : QObject(parent), defaults_(defaults), policy_(policy), windows_(windows) {}

AppRouter& AppRouter::shared() {
    static AppRouter* const router =
        new AppRouter(UserDefaults::standard(), ActivationPolicy::shared(), MainWindowController::shared());
    return *router;
}

void AppRouter::setSelectedID(std::optional<UUID> id) { publish(*this, selectedID_, id, &AppRouter::selectedIDChanged); }
void AppRouter::setSelectedOccurrence(std::optional<Date> occurrence) {
    publish(*this, selectedOccurrence_, occurrence, &AppRouter::selectedOccurrenceChanged);
}
void AppRouter::setEditor(std::optional<EditorRoute> editor) {
    publish(*this, editor_, std::move(editor), &AppRouter::editorChanged);
}
void AppRouter::setShowingFestivals(bool showing) {
    publish(*this, showingFestivals_, showing, &AppRouter::showingFestivalsChanged);
}
void AppRouter::setShowingTrash(bool showing) { publish(*this, showingTrash_, showing, &AppRouter::showingTrashChanged); }
void AppRouter::setShowingSettings(bool showing) {
    publish(*this, showingSettings_, showing, &AppRouter::showingSettingsChanged);
}
void AppRouter::setSettingsSection(QString section) {
    publish(*this, settingsSection_, std::move(section), &AppRouter::settingsSectionChanged);
}
void AppRouter::setFilter(QString filter) { publish(*this, filter_, std::move(filter), &AppRouter::filterChanged); }
void AppRouter::setError(std::optional<QString> error) {
    publish(*this, error_, std::move(error), &AppRouter::errorChanged);
}

void AppRouter::showMain() {
    if (effects_.closePanel) effects_.closePanel();
    defaults_.set("menuBarOnly", false);
    if (policy_.current() != ActivationPolicy::Kind::regular) policy_.set(ActivationPolicy::Kind::regular);
    if (openMain_) openMain_();
    windows_.showExistingMain();
    if (QWidget* window = windows_.mainWindow()) {
        window->raise();
        window->activateWindow();
    }
}

void AppRouter::create(std::optional<Date> on) {
    setSelectedID(std::nullopt);
    setSelectedOccurrence(std::nullopt);
    showMain();
    EditorRoute route;
    route.initialDate = on;
    setEditor(route);
}

void AppRouter::select(UUID id, std::optional<Date> occurrence) {
    setSelectedID(id);
    setSelectedOccurrence(occurrence);
    showMain();
}

void AppRouter::returnToMenuBar() {
    if (effects_.closePanel) effects_.closePanel();
    defaults_.set("menuBarOnly", true);
    windows_.hideWindows();
    if (effects_.suspendUpdatePresentation) effects_.suspendUpdatePresentation();
    policy_.set(ActivationPolicy::Kind::accessory);
}

}  // namespace kelvo
