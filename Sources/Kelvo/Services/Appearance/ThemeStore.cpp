/*
 * Keeps one list of themes, built-in ones first and the account's custom ones after, and saves the
 * custom ones as a single library file. Construction runs the one load: built-ins, then the
 * library file, then older one-theme-per-file JSON. Imports, deletions and cloud merges each build
 * a changed copy of the library and hand it to one commit step, which writes the file before it
 * replaces the state in memory and signals. A failed load leaves the built-ins usable and an error
 * set, and while that error stands commits are refused.
 */
#include "Kelvo/Services/Appearance/ThemeStore.hpp"

#include <algorithm>
#include <exception>

#include <QDir>
#include <QFile>

#include "Kelvo/Services/Account/AccountSession.hpp"
#include "Kelvo/Services/Shell/AppRuntime.hpp"
#include "KelvoCore/Model/EventValidationError.hpp"
#include "KelvoCore/Support/Clock.hpp"
#include "KelvoCore/Support/FileError.hpp"
#include "KelvoCore/Support/Json.hpp"
#include "KelvoCore/Support/UUID.hpp"
#include "KelvoFiles/AtomicFile.hpp"
#include "KelvoFiles/PrivateFolders.hpp"
#include "KelvoFiles/RegularFile.hpp"
#include "KelvoPlatform/AppPaths.hpp"
#include "KelvoPlatform/UserDefaults.hpp"

namespace kelvo {
namespace {

constexpr std::string_view libraryFileName = "library.json";
constexpr std::string_view themeIdKey = "themeId";
// Holds the path of the themes folder whose store took over the shared legacy folder.
constexpr std::string_view legacyOwnerKey = "customThemeLegacyOwner";
// Only its presence is tested: when it is set, this store leaves the shared legacy folder alone.
constexpr std::string_view recoveryStoreNameKey = "recoveryStoreName";
constexpr std::string_view systemID = "system";
constexpr std::string_view readFailurePrefix = "主题库读取未完成：";
constexpr std::string_view deleteRefusal = "只能删除已导入的自定义主题";
constexpr std::string_view exportInstructions =
    "修改下方样式值后导入Kelvo；说明字段可保留或删除。保留 id 更新已有主题，修改 id 创建另一份。颜色支持 "
    "#RRGGBB、#RRGGBBAA（最后两位为透明度）或 auto（系统语义色）。JSON 不支持 // 注释，最后一项后不要加逗号。";
// Any record written on any computer wins the merge over an adopted legacy file.
constexpr double legacyAdoptionTime = 1;

// The bytes of a file someone else may have written: regular files of at most `limit` bytes.
std::string readBounded(const std::filesystem::path& file, std::size_t limit) {
    // The two specific errors are mapped first, because the general test after them is true for
    // them as well.
    auto contents = RegularFile::read(file, limit);
    if (contents.error == RegularFileError::tooLarge) throw FileError(FileError::Kind::tooLarge);
    if (contents.error == RegularFileError::notRegularFile) throw FileError(FileError::Kind::readFailed);
    if (contents.error) throw FileError::reading(contents.error);
    return std::move(contents.bytes);
}

ThemeTokens decodeTheme(std::string_view bytes) { return ThemeTokens::fromJson(json::parse(bytes)); }

// A decoding error carries its own description, so it is looked for before falling back on what().
std::string describe(const std::exception& error) {
    if (const auto* decoding = dynamic_cast<const json::DecodingError*>(&error)) return decoding->description();
    return error.what();
}

bool isBuiltInID(std::string_view id) {
    return std::find(CustomThemeLibrary::builtInIDs.begin(), CustomThemeLibrary::builtInIDs.end(), id) !=
           CustomThemeLibrary::builtInIDs.end();
}

// Gives nothing for a file that is absent, unreadable or over the limit; loadBuiltIns then leaves
// that one theme out.
std::optional<std::string> readBuiltIn(const QString& folder, const std::string& id) {
    const QString file = folder + "/" + QString::fromStdString(id) + ".json";
    // A path beginning with ":" names a Qt resource, which only Qt's own file classes can open;
    // other folders go through the bounded file reader.
    if (!folder.startsWith(":")) {
        auto contents = RegularFile::read(file.toStdString(), ThemeStore::maxThemeFileBytes);
        if (contents.error) return std::nullopt;
        return std::move(contents.bytes);
    }
    QFile resource(file);
    if (!resource.open(QIODevice::ReadOnly)) return std::nullopt;
    // Asks for one byte more than allowed so that an oversized resource shows itself: with a limit
    // of 100,000, a result of 100,001 bytes is refused and one of exactly 100,000 is kept.
    const QByteArray bytes = resource.read(static_cast<qint64>(ThemeStore::maxThemeFileBytes) + 1);
    if (static_cast<std::size_t>(bytes.size()) > ThemeStore::maxThemeFileBytes) return std::nullopt;
    return bytes.toStdString();
}

// The json files of a folder other than the library, by path; an unreadable folder has none.
std::vector<std::filesystem::path> legacyThemeFiles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // The error code overloads keep a missing folder from throwing. An error while stepping ends
    // the loop with the files gathered so far.
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::filesystem::path& file = entry->path();
        if (file.extension() == ".json" && file.filename() != libraryFileName) files.push_back(file);
    }
    // Directory order is unspecified, and adoptLegacyFiles keeps the first file it meets for an
    // id, so sorting makes that choice the same on every run.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

// In a preview both theme folders come out as the same path under Application Support; otherwise
// the first follows the account's local folder.
ThemeStore::Environment ThemeStore::Environment::application() {
    const AppPaths paths = AppPaths::current();
    const bool isPreview = AppRuntime::isPreview();
    const AccountSession& session = AccountSession::current();
    Environment environment{QStringLiteral(":/kelvo/resources/themes"),
                            std::nullopt,
                            (isPreview ? paths.applicationSupport() : session.localDirectory()) / "Themes",
                            paths.applicationSupport() / "Themes",
                            isPreview,
                            &session,
                            [] { return Clock::now(); }};
#if KELVO_DEVELOPMENT_RESOURCES
    std::error_code error;
    const std::filesystem::path workingDirectory = std::filesystem::current_path(error);
    if (!error) environment.builtInFallback = workingDirectory / "Resources" / "themes";
#endif
    return environment;
}

// The members are initialised in their declared order, so directory_ reads the already filled
// environment_ member; the parameter of that name has been moved from by then. Signals sent by the
// load here reach nobody, so a new user reads the getters first and connects for later changes.
ThemeStore::ThemeStore(std::optional<std::filesystem::path> directory, UserDefaults& defaults,
                       Environment environment, QObject* parent)
    : QObject(parent),
      defaults_(defaults),
      environment_(std::move(environment)),
      enforceSession_(!directory),
      directory_(directory ? *directory : environment_.themesDirectory) {
    reload();
}

ThemeStore& ThemeStore::shared() {
    // Allocated once and never deleted, so it is still there for code that runs during static
    // destruction.
    static ThemeStore* const store = new ThemeStore(std::nullopt, UserDefaults::standard());
    return *store;
}

const std::map<std::string, std::string>& ThemeStore::fieldGuide() {
    static const std::map<std::string, std::string> guide{
        {"id", "主题唯一标识：1–50 位字母、数字、短横线或下划线；不能使用 system/qing/paper/ink/night。同 ID 导入会更新已有主题；换 ID 会新建。"},
        {"name", "外观页主题卡片显示的名称，1–120 个字。"},
        {"background", "主窗口、设置和弹窗的页面底色。背景较深时，系统控件也会采用深色外观。"},
        {"backgroundSecondary", "次级底色：普通按钮、分段选择器外框等。"},
        {"cardBackground", "日子列表、设置分组卡片和输入框的底色。"},
        {"textPrimary", "主要文字：日子名称、标题、正文。"},
        {"textSecondary", "辅助文字：日期、说明、次要操作和图标。"},
        {"textTertiary", "更弱的文字：禁用选项、月历中不属于当前月的日期。"},
        {"accent", "强调色：主要按钮底色、选中标记、倒数数字、图标和进度。"},
        {"onAccent", "强调色上的文字：主要按钮文字、选中日期数字。请与 accent 保持清晰对比。"},
        {"accentSoft", "浅强调底色：关注日子首卡、选中主题和选项、图标底块。"},
        {"accentPast", "过去/提示语义色：回收站操作、日期或表单无效提示。"},
        {"accentFuture", "将至语义色（预留）：当前主要倒数和进度使用 accent，修改本字段可能暂不明显。"},
        {"divider", "分隔线、输入框与卡片细描边。"},
        {"cornerRadiusSmall", "小圆角，范围 4–32 pt（预留）；当前多数小控件使用固定圆角，修改可能暂不明显。"},
        {"cornerRadiusLarge", "大圆角，范围 8–40 pt；用于设置分组等通用卡片。"},
        {"fontScale", "文字大小倍率，范围 0.85–1.3；1 为默认，1.1 为放大约 10%。部分固定字号不受影响。"},
        {"material", "材质（预留）：none 无材质、thin 薄、regular 常规、thick 厚；当前主要页面采用实色底，修改可能暂不明显。"},
    };
    return guide;
}

// The two palettes differ in colours only; radii, font scale and material are equal. No file is
// needed, so theme() can fall back on this for an id it does not find, such as one just deleted.
ThemeTokens ThemeStore::systemTheme(bool dark) {
    if (dark) {
        return ThemeTokens("system", "跟随系统", "#18221E", "#2B3830", "#E7EEE7", "#ACBCB0", "#A7B9AD", "#A0D5B9",
                           "#A0D5B9", "#ACBCB0", "#3A4A40", "#222D27", "#2B3830", "#173726", 12, 20, 1, "none");
    }
    return ThemeTokens("system", "跟随系统", "#F5F7F3", "#EAF1EA", "#243B31", "#61756A", "#6A7C71", "#35745C",
                       "#35745C", "#61756A", "#DCE5DC", "#FFFFFF", "#EAF1EA", "#FFFFFF", 12, 20, 1, "none");
}

ThemeTokens ThemeStore::theme(const std::string& id, bool dark) const {
    if (id == systemID) return systemTheme(dark);
    const auto found = std::find_if(themes_.begin(), themes_.end(), [&](const auto& theme) { return theme.id == id; });
    return found == themes_.end() ? systemTheme(dark) : *found;
}

// The result has at least the fallback entry. The second folder is tried only when the first does
// not exist as a whole, not for single files missing from it.
std::vector<ThemeTokens> ThemeStore::loadBuiltIns() const {
    std::vector<ThemeTokens> themes{ThemeTokens::fallback()};
    QString folder = environment_.builtInFolder;
    if (!QDir(folder).exists()) {
        if (!environment_.builtInFallback) return themes;
        folder = QString::fromStdString(environment_.builtInFallback->string());
    }
    for (const std::string_view id : CustomThemeLibrary::builtInIDs) {
        // The fallback entry placed first already stands for this id.
        if (id == systemID) continue;
        const auto bytes = readBuiltIn(folder, std::string(id));
        if (!bytes) continue;
        try {
            ThemeTokens theme = decodeTheme(*bytes);
            // A file may not stand in for another built-in theme.
            if (theme.id == id) themes.push_back(std::move(theme));
        } catch (const std::exception&) {
        }
    }
    return themes;
}

// A record without a theme marks a deletion and is left out of the list. The order by id makes
// equal libraries give equal lists, which publish relies on to stay silent.
std::vector<ThemeTokens> ThemeStore::customThemes(const CustomThemeLibrary& library) {
    std::vector<ThemeTokens> themes;
    for (const auto& [id, record] : library.records) {
        if (record.theme) themes.push_back(*record.theme);
    }
    std::sort(themes.begin(), themes.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    return themes;
}

// Built-ins are loaded outside the try, so a broken library still leaves them to publish. library_
// is replaced only after decoding and adoption have both succeeded; on failure it stays empty, and
// the published error makes commit refuse to write that emptiness over the file.
void ThemeStore::reload() {
    std::vector<ThemeTokens> themes = loadBuiltIns();
    try {
        CustomThemeLibrary library;
        const std::filesystem::path file = directory_ / libraryFileName;
        std::error_code error;
        // symlink_status does not follow links, so a dangling link counts as present and goes to
        // the read instead of passing for an empty library.
        if (std::filesystem::exists(std::filesystem::symlink_status(file, error))) {
            library = CustomThemeLibrary::decode(readBounded(file, CustomThemeLibrary::maxBytes));
        }
        if (enforceSession_ && !environment_.isPreview) adoptLegacyFiles(library);
        library_ = std::move(library);
        const auto custom = customThemes(library_);
        themes.insert(themes.end(), custom.begin(), custom.end());
        publish(std::move(themes), std::nullopt);
    } catch (const std::exception& error) {
        publish(std::move(themes), std::string(readFailurePrefix) + describe(error));
    }
    repairSelection();
}

// Turns old single-theme files into library records and saves them if there were any. It uses
// persist and not commit, since reload itself publishes the result; a failed write throws into
// reload's catch.
void ThemeStore::adoptLegacyFiles(CustomThemeLibrary& library) {
    // The shared folder goes to one account. If the store in folder A has adopted and recorded A
    // as owner, a store in folder B finds a different owner and looks only in B.
    const bool ownsLegacyFolder = [&] {
        if (defaults_.object(recoveryStoreNameKey)) return false;
        const auto owner = defaults_.string(legacyOwnerKey);
        return !owner || *owner == directory_.string();
    }();
    const std::filesystem::path second = ownsLegacyFolder ? environment_.legacySharedDirectory : directory_;
    std::vector<std::filesystem::path> folders{directory_, second};
    std::sort(folders.begin(), folders.end());
    // Without the shared folder both entries are directory_, and unique drops only neighbouring
    // duplicates, hence the sort before it.
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());

    bool adopted = false;
    for (const auto& folder : folders) {
        for (const auto& file : legacyThemeFiles(folder)) {
            std::optional<ThemeTokens> theme;
            try {
                theme = decodeTheme(readBounded(file, maxThemeFileBytes));
                CustomThemeLibrary::validate(*theme);
            } catch (const std::exception&) {
                // One bad file is skipped and the others are still adopted.
                continue;
            }
            // Deletion records count too, so an old file left on disk cannot bring back a theme
            // the user deleted. Among files with the same id, the first in sorted order wins.
            if (library.records.contains(theme->id)) continue;
            library.update(theme->id, theme, Date::fromSecondsSince1970(legacyAdoptionTime), UUID::random());
            adopted = true;
        }
    }
    if (!adopted) return;
    persist(library);
    // Recorded only after the write succeeded: had persist thrown, the folder would remain
    // unclaimed and could be adopted at a later start.
    if (second != directory_) defaults_.set(legacyOwnerKey, directory_.string());
}

// Encoding comes first, so an error there leaves the disk untouched, and the folder must exist
// before the file can be written.
void ThemeStore::persist(const CustomThemeLibrary& library) const {
    const std::string bytes = library.encoded();
    if (const std::error_code error = PrivateFolders::create(directory_)) throw FileError::writing(error);
    if (const std::error_code error = AtomicFile::write(directory_ / libraryFileName, bytes)) {
        throw FileError::writing(error);
    }
}

// The single way for changes to take effect after loading. Everything that can refuse or fail,
// from the session check to the file write, comes before the first change in memory, so a throw
// leaves library, list and selection as they were.
void ThemeStore::commit(const CustomThemeLibrary& library) {
    if (enforceSession_ && environment_.session) environment_.session->requireWritableSession();
    // The library file that could not be read is never overwritten.
    if (storageError_) throw EventValidationError(*storageError_);
    persist(library);
    library_ = library;
    std::vector<ThemeTokens> themes;
    // Built-ins are carried over from the present list, which avoids reading their files again;
    // the custom part is rebuilt entirely from the library.
    std::copy_if(themes_.begin(), themes_.end(), std::back_inserter(themes),
                 [](const auto& theme) { return isBuiltInID(theme.id); });
    const auto custom = customThemes(library_);
    themes.insert(themes.end(), custom.begin(), custom.end());
    publish(std::move(themes), std::nullopt);
    repairSelection();
    // Sent last, when file, library, list and selection agree.
    emit didChange();
}

// Resets the selection only when the library holds a deletion record for it. A selected id with no
// record is kept: it may be a built-in, or the library may not have been readable; theme() draws
// unknown ids as the system theme meanwhile.
void ThemeStore::repairSelection() {
    const std::string selected = defaults_.string(themeIdKey).value_or(std::string(systemID));
    const auto record = library_.records.find(selected);
    if (record != library_.records.end() && !record->second.theme) defaults_.set(themeIdKey, systemID);
}

// Each value is stored before its signal, so a slot reads the new one, and an unchanged value
// sends nothing.
void ThemeStore::publish(std::vector<ThemeTokens> themes, std::optional<std::string> storageError) {
    if (themes != themes_) {
        themes_ = std::move(themes);
        emit themesChanged();
    }
    if (storageError != storageError_) {
        storageError_ = std::move(storageError);
        emit storageErrorChanged();
    }
}

std::string ThemeStore::importTheme(const std::filesystem::path& file) {
    const ThemeTokens theme = decodeTheme(readBounded(file, maxThemeFileBytes));
    CustomThemeLibrary::validate(theme);
    // The change is made on a copy, so library_ keeps its old content if commit throws. An id
    // already present has its record updated, a new id adds one.
    CustomThemeLibrary library = library_;
    library.update(theme.id, theme, environment_.now(), UUID::random());
    commit(library);
    return theme.id;
}

void ThemeStore::deleteTheme(const std::string& id) {
    const auto record = library_.records.find(id);
    // A theme already deleted still has a record but no theme in it, so a second deletion is
    // refused like an unknown id.
    if (!CustomThemeLibrary::validID(id) || record == library_.records.end() || !record->second.theme) {
        throw EventValidationError(deleteRefusal);
    }
    CustomThemeLibrary library = library_;
    // The deletion stays as a record so that it reaches the other computers.
    library.update(id, std::nullopt, environment_.now(), UUID::random());
    commit(library);
}

std::string ThemeStore::exportData(const std::string& id, bool dark) const {
    // The appearance matters only for "system" and unknown ids. Both give the system palette, so
    // an unknown id is exported as "custom-system".
    ThemeTokens tokens = theme(id, dark);
    // An exported built-in theme comes back as a new custom theme instead of being refused.
    if (isBuiltInID(tokens.id)) {
        tokens.id = "custom-" + tokens.id;
        tokens.name += "·自定义";
    }
    json::Value document = tokens.toJson();
    document["_使用说明"] = std::string(exportInstructions);
    json::Value guide = json::Value::object();
    for (const auto& [field, description] : fieldGuide()) guide[field] = description;
    document["_字段说明"] = std::move(guide);
    return json::writePretty(document);
}

void ThemeStore::mergeCloudData(const std::string& data) {
    // Tested here as well as in commit: after a failed load library_ is empty, and an equally
    // empty cloud copy would otherwise return below without reporting the error.
    if (storageError_) throw EventValidationError(*storageError_);
    const CustomThemeLibrary merged = library_.merging(CustomThemeLibrary::decode(data));
    // Without this, receiving the same copy again would rewrite the file and emit didChange each
    // time.
    if (merged == library_) return;
    commit(merged);
}

}  // namespace kelvo
