#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QString>

#include "Kelvo/Services/Shell/MainWindowController.hpp"
#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/UUID.hpp"
#include "KelvoPlatform/ActivationPolicy.hpp"
#include "KelvoPlatform/UserDefaults.hpp"

namespace kelvo {

// One presentation of the day editor; a new route has a fresh id, so it always opens a new editor.
struct EditorRoute {
    UUID id = UUID::random();
    std::optional<UUID> eventID;  // none: a new day
    std::optional<Date> initialDate;

    bool operator==(const EditorRoute&) const = default;
};

// The navigation state of the main window, and the four ways every entry point brings the main
// window forward or sends the application back to the tray.
class AppRouter : public QObject {
    Q_OBJECT

public:
    // What the router sets off in services that come later; an entry left empty does nothing.
    struct Effects {
        std::function<void()> closePanel;
        std::function<void()> suspendUpdatePresentation;
    };

    AppRouter(UserDefaults& defaults, ActivationPolicy& policy, MainWindowController& windows, QObject* parent = nullptr);

    // The process's own on the standard defaults, policy and window controller.
    static AppRouter& shared();

    void setEffects(Effects effects) { effects_ = std::move(effects); }

    const std::optional<UUID>& selectedID() const { return selectedID_; }
    void setSelectedID(std::optional<UUID> id);
    const std::optional<Date>& selectedOccurrence() const { return selectedOccurrence_; }
    void setSelectedOccurrence(std::optional<Date> occurrence);
    const std::optional<EditorRoute>& editor() const { return editor_; }
    void setEditor(std::optional<EditorRoute> editor);
    bool showingFestivals() const { return showingFestivals_; }
    void setShowingFestivals(bool showing);
    bool showingTrash() const { return showingTrash_; }
    void setShowingTrash(bool showing);
    bool showingSettings() const { return showingSettings_; }
    void setShowingSettings(bool showing);
    const QString& settingsSection() const { return settingsSection_; }
    void setSettingsSection(QString section);
    // "upcoming" or "past".
    const QString& filter() const { return filter_; }
    void setFilter(QString filter);
    // The sentence the main window shows in its alert "操作未完成".
    const std::optional<QString>& error() const { return error_; }
    void setError(std::optional<QString> error);

    // Hooks replaced by whoever can open the main window and the settings.
    const std::function<void()>& openMain() const { return openMain_; }
    void setOpenMain(std::function<void()> hook) { openMain_ = std::move(hook); }
    const std::function<void()>& openPreferences() const { return openPreferences_; }
    void setOpenPreferences(std::function<void()> hook) { openPreferences_ = std::move(hook); }

    void showMain();
    void create(std::optional<Date> on);
    void select(UUID id, std::optional<Date> occurrence);
    void returnToMenuBar();

signals:
    void selectedIDChanged();
    void selectedOccurrenceChanged();
    void editorChanged();
    void showingFestivalsChanged();
    void showingTrashChanged();
    void showingSettingsChanged();
    void settingsSectionChanged();
    void filterChanged();
    void errorChanged();

private:
    UserDefaults& defaults_;
    ActivationPolicy& policy_;
    MainWindowController& windows_;
    Effects effects_;

    std::optional<UUID> selectedID_;
    std::optional<Date> selectedOccurrence_;
    std::optional<EditorRoute> editor_;
    bool showingFestivals_ = false;
    bool showingTrash_ = false;
    bool showingSettings_ = false;
    QString settingsSection_ = QStringLiteral("外观");
    QString filter_ = QStringLiteral("upcoming");
    std::optional<QString> error_;
    std::function<void()> openMain_;
    std::function<void()> openPreferences_;
};

}  // namespace kelvo
