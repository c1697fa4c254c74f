#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Themes/CustomThemeLibrary.hpp"
#include "KelvoCore/Themes/ThemeTokens.hpp"

namespace kelvo {

class AccountSession;
class UserDefaults;

// The application's one library of themes: the system theme built in code, the four built-in
// themes the application carries, and the custom themes of the current account in
// Themes/library.json, which travel to other computers through the cloud key-value store.
//
// Views draw tokens only from `theme(id, dark)`, never from the entries of `themes`: the list's
// "system" entry is ThemeTokens::fallback() (every colour "auto"), while `theme("system", dark)`
// is the palette of the appearance.
//
// The folder is chosen once, at creation. The shared store's first users come after the start-up
// gate is ready, when the account folder has been settled, so it is the account's folder.
// Main thread only.
class ThemeStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::vector<kelvo::ThemeTokens> themes READ themes NOTIFY themesChanged)
    Q_PROPERTY(std::optional<std::string> storageError READ storageError NOTIFY storageErrorChanged)

public:
    static constexpr std::size_t maxThemeFileBytes = 100'000;

    // What the store reads of the application around it.
    struct Environment {
        // Where <id>.json of the built-in themes are: a resource folder (":/…") or a plain one.
        QString builtInFolder;
        // Asked only when `builtInFolder` does not exist; set in development builds only.
        std::optional<std::filesystem::path> builtInFallback;
        // The Themes folder of the current local copy, used when the store is given no folder.
        std::filesystem::path themesDirectory;
        // Where an older layout kept one file per custom theme for every account.
        std::filesystem::path legacySharedDirectory;
        bool isPreview = false;
        const AccountSession* session = nullptr;
        std::function<Date()> now;

        // The compiled-in themes, the folders of AccountSession::current() and the wall clock.
        static Environment application();
    };

    // Without a folder the store keeps the account's library, guards its writes with the account
    // session and adopts legacy theme files; with one it only reads and writes there.
    ThemeStore(std::optional<std::filesystem::path> directory, UserDefaults& defaults,
               Environment environment = Environment::application(), QObject* parent = nullptr);

    // Made on first use, with no folder and the standard user defaults.
    static ThemeStore& shared();

    // The field descriptions written into exported theme files.
    static const std::map<std::string, std::string>& fieldGuide();
    // The in-code system theme of an appearance.
    static ThemeTokens systemTheme(bool dark);

    const std::vector<ThemeTokens>& themes() const { return themes_; }
    const std::optional<std::string>& storageError() const { return storageError_; }
    const CustomThemeLibrary& library() const { return library_; }
    const std::filesystem::path& directory() const { return directory_; }

    // "system" and unknown ids give the system theme of the appearance; other ids their entry.
    ThemeTokens theme(const std::string& id, bool dark) const;

    // Each throws EventValidationError, FileError or json::DecodingError and then changes nothing.
    std::string importTheme(const std::filesystem::path& file);
    void deleteTheme(const std::string& id);
    // Pretty JSON with sorted keys and a field guide; a built-in theme becomes "custom-<id>".
    std::string exportData(const std::string& id, bool dark) const;
    // Merges a cloud copy by last writer; a merge that changes nothing writes and signals nothing.
    void mergeCloudData(const std::string& data);

signals:
    void themesChanged();
    void storageErrorChanged();
    // After every committed change of the library.
    void didChange();

private:
    void reload();
    std::vector<ThemeTokens> loadBuiltIns() const;
    void adoptLegacyFiles(CustomThemeLibrary& library);
    void commit(const CustomThemeLibrary& library);
    void persist(const CustomThemeLibrary& library) const;
    void repairSelection();
    void publish(std::vector<ThemeTokens> themes, std::optional<std::string> storageError);
    static std::vector<ThemeTokens> customThemes(const CustomThemeLibrary& library);

    UserDefaults& defaults_;
    Environment environment_;
    bool enforceSession_;
    std::filesystem::path directory_;
    std::vector<ThemeTokens> themes_;
    std::optional<std::string> storageError_;
    CustomThemeLibrary library_;
};

}  // namespace kelvo
