/*
 * Runs the theme store on real files in a temporary directory with built-in, account and legacy
 * folders. Two factories make the store: one passes the folder explicitly, the other leaves it to
 * the environment, which brings in the session's write guard and the adoption of stray theme
 * files. A test usually puts `library.json` in place first, creates the store, and then checks the
 * list, the thrown text, the signals and the bytes on disk. Defaults and clock belong to the
 * fixture, so several stores in one test share them.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QSignalSpy>

#include "Kelvo/Services/Account/AccountSession.hpp"
#include "Kelvo/Services/Appearance/ThemeStore.hpp"
#include "KelvoCore/Model/EventValidationError.hpp"
#include "KelvoCore/Support/FileError.hpp"
#include "KelvoCore/Support/Json.hpp"
#include "KelvoPlatform/UserDefaults.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

using testing::TemporaryFolder;

// Names the files copied in `SetUp` and also gives the order in which the list must show them
// after `system`.
const std::string builtInIDs[] = {"qing", "paper", "ink", "night"};
constexpr std::string_view idMessage = "请使用独立的主题 ID（1–50 位字母、数字、短横线或下划线）";

// Reads in binary so that comparisons are byte for byte. A file that cannot be opened gives an
// empty string.
std::string readAll(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

// Starting from the fallback keeps every other field valid, so a refusal can only come from what a
// test changes on purpose. The background differs from the fallback's to make the theme
// recognisable.
ThemeTokens customTheme(const std::string& id, const std::string& name = "自制") {
    ThemeTokens theme = ThemeTokens::fallback();
    theme.id = id;
    theme.name = name;
    theme.background = "#102030";
    return theme;
}

std::string themeFile(const ThemeTokens& theme) { return json::writePretty(theme.toJson()); }

std::vector<std::string> idsOf(const std::vector<ThemeTokens>& themes) {
    std::vector<std::string> ids;
    for (const auto& theme : themes) ids.push_back(theme.id);
    return ids;
}

// The text of whatever the call throws.
std::string thrownText(const std::function<void()>& call) {
    try {
        call();
    } catch (const json::DecodingError& error) {
        return error.description();
    } catch (const std::exception& error) {
        return error.what();
    }
    // A call that wrongly succeeds then shows up as a text mismatch in the assertion.
    return "nothing thrown";
}

class FakeSession : public AccountSession {
public:
    std::filesystem::path folder;
    // While set, every request for a writable session throws this text; when empty, writes pass.
    std::optional<std::string> refusal;

    std::filesystem::path localDirectory() const override { return folder; }
    void requireWritableSession() const override {
        if (refusal) throw EventValidationError(*refusal);
    }
};

class ThemeStoreTest : public ::testing::Test {
protected:
    // Declared first because the paths below are initialised from it.
    TemporaryFolder temporary;
    std::filesystem::path builtIns = temporary.path() / "builtIns";
    std::filesystem::path themes = temporary.path() / "account" / "Themes";
    std::filesystem::path legacy = temporary.path() / "Kelvo" / "Themes";
    // Outlives each store of a test, so what one store records here, such as the owner of the
    // legacy folder, is seen by the next.
    UserDefaults defaults;
    FakeSession session;
    // Lies between the 700'000'000 that `writeLibrary` stamps and the 900'000'000 of the cloud
    // copy, so a change made at this time is newer than the first and older than the second.
    Date now = Date(800'000'000);

    void SetUp() override {
        std::filesystem::create_directories(builtIns);
        // The legacy folder is not created, so a store normally starts without one; the adoption
        // test makes it itself.
        std::filesystem::create_directories(themes);
        for (const auto& id : builtInIDs) {
            // Copies, so that a test can damage a built-in file without touching the source tree.
            std::filesystem::copy_file(KELVO_SOURCE_DIR "/Resources/themes/" + id + ".json", builtIns / (id + ".json"));
        }
    }

    ThemeStore::Environment environment() {
        // Built anew for each store from the current paths, so assigning `themes` moves only
        // stores made afterwards. The session pointer and the captured `this` require the fixture
        // to outlive the store.
        return {QString::fromStdString(builtIns.string()), std::nullopt, themes, legacy, false, &session,
                [this] { return now; }};
    }
    // The shared store's way: the account's folder, the write guard, legacy adoption.
    std::unique_ptr<ThemeStore> accountStore() {
        return std::make_unique<ThemeStore>(std::nullopt, defaults, environment());
    }
    std::unique_ptr<ThemeStore> folderStore() { return std::make_unique<ThemeStore>(themes, defaults, environment()); }

    void writeLibrary(const std::vector<ThemeTokens>& custom) {
        CustomThemeLibrary library;
        for (const auto& theme : custom) library.update(theme.id, theme, Date(700'000'000), UUID::random());
        // Writes past the store, so call this before creating the one that should read it. The
        // temporary stream closes at the end of the statement, which puts the bytes on disk by
        // then.
        std::ofstream(themes / "library.json") << library.encoded();
    }
};

// Code point order puts `B` (0x42) before `a` (0x61) and `b` (0x62). The themes are written as b,
// B, a1, so neither insertion order nor a case-blind sort would pass.
TEST_F(ThemeStoreTest, ListsTheSystemEntryTheBuiltInsThenCustomThemesByCodePoint) {
    writeLibrary({customTheme("b"), customTheme("B"), customTheme("a1")});
    const auto store = folderStore();
    EXPECT_EQ(idsOf(store->themes()),
              (std::vector<std::string>{"system", "qing", "paper", "ink", "night", "B", "a1", "b"}));
    EXPECT_EQ(store->themes().front(), ThemeTokens::fallback());
    EXPECT_FALSE(store->storageError());
}

TEST_F(ThemeStoreTest, TheApplicationCarriesItsBuiltInThemes) {
    ThemeStore::Environment application = ThemeStore::Environment::application();
    // Without this, themes found through the fallback could hide that the application's own copy
    // is absent.
    application.builtInFallback.reset();
    const ThemeStore store(themes, defaults, application);
    EXPECT_EQ(idsOf(store.themes()), (std::vector<std::string>{"system", "qing", "paper", "ink", "night"}));
}

TEST_F(ThemeStoreTest, UnfitBuiltInFilesAreSkippedWithoutAnError) {
    const struct {
        const char* label;
        std::string file;
        std::string bytes;
    } cases[] = {
        {"100,001 bytes", "paper", readAll(builtIns / "paper.json") + std::string(100'001, ' ')},
        {"an id other than its name", "ink", themeFile(customTheme("qing"))},
        {"no theme", "night", "{\"id\": \"night\"}"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        std::string bytes = item.bytes;
        // Cuts the text to exactly 100'001 bytes. What remains is the valid theme followed by
        // spaces, so its size is the only reason to skip it.
        if (bytes.size() > 100'001) bytes.resize(100'001);
        std::ofstream(builtIns / (item.file + ".json"), std::ios::trunc) << bytes;
        const auto store = folderStore();
        const auto ids = idsOf(store->themes());
        // Files damaged in earlier rounds stay damaged, so each round looks only for its own id.
        EXPECT_EQ(std::count(ids.begin(), ids.end(), item.file), 0);
        // In the second case `ink.json` claims the id `qing`; a count of 1 shows that it did not
        // add a second entry under that id.
        EXPECT_EQ(std::count(ids.begin(), ids.end(), "qing"), 1);
        EXPECT_FALSE(store->storageError());
    }
}

TEST_F(ThemeStoreTest, TheSystemThemeIsDrawnFromTheInCodePalettes) {
    const auto store = folderStore();
    const ThemeTokens dark = store->theme("system", true);
    EXPECT_EQ(dark.background, "#18221E");
    EXPECT_EQ(dark.onAccent, "#173726");
    EXPECT_EQ(dark.cornerRadiusSmall, 12);
    EXPECT_EQ(dark.cornerRadiusLarge, 20);
    EXPECT_EQ(dark.material, "none");
    // An id that is not in the list gets the system palette for the requested appearance instead
    // of an error.
    EXPECT_EQ(store->theme("nobody", false).background, "#F5F7F3");
    EXPECT_EQ(store->theme("nobody", true), dark);
    // Index 1 is `qing`, right after the system entry.
    EXPECT_EQ(store->theme("qing", true), store->themes()[1]) << "a built-in theme whatever the appearance";
}

TEST_F(ThemeStoreTest, AnExportedThemeCarriesItsGuideAndImportsAsANewCustomTheme) {
    const auto store = folderStore();
    const std::string exported = store->exportData("qing", false);
    const json::Value document = json::parse(exported);
    // The prefix gives the export an id that no built-in uses, so it can be imported again
    // unchanged; a plain `qing` would be refused.
    EXPECT_EQ(document["id"], "custom-qing");
    EXPECT_EQ(document["_字段说明"].size(), 18u);
    EXPECT_EQ(document["_字段说明"]["fontScale"], ThemeStore::fieldGuide().at("fontScale"));
    EXPECT_TRUE(document["_使用说明"].get<std::string>().starts_with("修改下方样式值后导入Kelvo"));
    EXPECT_NE(exported.find("\n  \"_使用说明\""), std::string::npos) << "pretty, keys sorted";
    EXPECT_NE(exported.find("// 注释"), std::string::npos) << "slashes unescaped";

    const std::string id = store->importTheme(temporary.write("qing-export.json", exported));
    EXPECT_EQ(id, "custom-qing");
    EXPECT_TRUE(store->theme(id, false).name.ends_with("·自定义"));
    EXPECT_EQ(store->theme(id, false).background, store->theme("qing", false).background);

    const json::Value system = json::parse(store->exportData("system", true));
    EXPECT_EQ(system["id"], "custom-system");
    EXPECT_EQ(system["background"], "#18221E");

    // Every shipped theme passes in exported form.
    for (const auto& builtIn : builtInIDs) {
        // `qing` is imported a second time here. An id already held by a custom theme is accepted
        // and replaced, so the result is the same.
        SCOPED_TRACE(builtIn);
        EXPECT_EQ(store->importTheme(temporary.write(builtIn + "-export.json", store->exportData(builtIn, true))),
                  "custom-" + builtIn);
    }
}

TEST_F(ThemeStoreTest, ARefusedImportChangesNothing) {
    writeLibrary({customTheme("mine")});
    const auto store = folderStore();
    const std::string fifo = (temporary.path() / "pipe.json").string();
    // Opening a FIFO for reading normally blocks until a writer appears, and none does here. The
    // import has to refuse it by its kind, or the test would hang.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    json::Value tooLargeFont = customTheme("big").toJson();
    // Set in the JSON, since the point is the range check on incoming data.
    tooLargeFont["fontScale"] = 1.4;
    const struct {
        const char* label;
        std::filesystem::path file;
        std::string message;
    } cases[] = {
        {"a built-in id", temporary.write("paper.json", themeFile(customTheme("paper"))), std::string(idMessage)},
        {"font scale 1.4", temporary.write("big.json", json::writePretty(tooLargeFont)), "主题字号或圆角超出范围"},
        {"100,001 bytes", temporary.write("huge.json", std::string(100'001, ' ')),
         std::string(FileError::description(FileError::Kind::tooLarge))},
        {"a FIFO", fifo, std::string(FileError::description(FileError::Kind::readFailed))},
    };
    // Copies taken before the loop, so each refusal is compared with the state before the first
    // one.
    const CustomThemeLibrary library = store->library();
    const auto themes = store->themes();
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        EXPECT_EQ(thrownText([&] { store->importTheme(item.file); }), item.message);
        EXPECT_EQ(store->library(), library);
        EXPECT_EQ(store->themes(), themes);
    }

    // The same id again is how a theme is edited.
    EXPECT_EQ(store->importTheme(temporary.write("mine.json", themeFile(customTheme("mine", "改过")))), "mine");
    EXPECT_EQ(store->theme("mine", false).name, "改过");
}

// The ids in the loop cover a built-in, one that never existed, one deleted just before, and the
// system entry. A deleted theme leaves a record behind, yet deleting it again is refused like an
// unknown id.
TEST_F(ThemeStoreTest, OnlyImportedCustomThemesCanBeDeleted) {
    writeLibrary({customTheme("mine"), customTheme("gone")});
    const auto store = folderStore();
    store->deleteTheme("gone");
    for (const std::string id : {"qing", "nobody", "gone", "system"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(thrownText([&] { store->deleteTheme(id); }), "只能删除已导入的自定义主题");
    }

    defaults.set("themeId", "mine");
    // Created after the first deletion, so it counts only the signal of the second.
    QSignalSpy changes(store.get(), &ThemeStore::didChange);
    store->deleteTheme("mine");
    // Deleting the selected theme also moves the selection back to `system`, so the setting does
    // not name a theme that is gone.
    EXPECT_EQ(defaults.string("themeId"), "system");
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(idsOf(store->themes()).back(), "night");
    ASSERT_TRUE(store->library().records.contains("mine")) << "the deletion travels as a record";
    // The record stays without its theme. Removing it altogether would leave a merge nothing to
    // set against an older copy that still has the theme.
    EXPECT_FALSE(store->library().records.at("mine").theme);
}

TEST_F(ThemeStoreTest, AnUnreadableLibraryIsNeverOverwritten) {
    // JSON cut off in the middle. The store still opens with the system entry and the built-ins,
    // but every change is refused with the same text it reports as its storage error.
    std::ofstream(themes / "library.json") << "{\"version\": 1, \"records\": ";
    const auto store = folderStore();
    ASSERT_TRUE(store->storageError());
    EXPECT_TRUE(store->storageError()->starts_with("主题库读取未完成：")) << *store->storageError();
    EXPECT_EQ(idsOf(store->themes()), (std::vector<std::string>{"system", "qing", "paper", "ink", "night"}));

    const std::filesystem::path file = temporary.write("new.json", themeFile(customTheme("new")));
    EXPECT_EQ(thrownText([&] { store->importTheme(file); }), *store->storageError());
    // A merge is a write as well, so even an empty cloud library must not replace the damaged
    // file.
    EXPECT_EQ(thrownText([&] { store->mergeCloudData(CustomThemeLibrary().encoded()); }), *store->storageError());
    EXPECT_EQ(readAll(themes / "library.json"), "{\"version\": 1, \"records\": ");
}

TEST_F(ThemeStoreTest, ACloudCopyIsMergedByLastWriterAndAnEqualResultWritesNothing) {
    writeLibrary({customTheme("mine")});
    const auto store = folderStore();
    QSignalSpy changes(store.get(), &ThemeStore::didChange);
    QSignalSpy listChanges(store.get(), &ThemeStore::themesChanged);

    // With the file gone, any write would bring it back. Its absence after merging the store's own
    // library shows that an equal result is not saved.
    std::filesystem::remove(themes / "library.json");
    store->mergeCloudData(store->library().encoded());
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(listChanges.count(), 0);
    EXPECT_FALSE(std::filesystem::exists(themes / "library.json"));

    CustomThemeLibrary cloud = store->library();
    // Dated 900'000'000 against the local 700'000'000, so the cloud version of `mine` wins;
    // `other` has no local record and is simply added.
    cloud.update("mine", customTheme("mine", "云端"), Date(900'000'000), UUID::random());
    cloud.update("other", customTheme("other"), Date(900'000'000), UUID::random());
    store->mergeCloudData(cloud.encoded());
    // Two records changed, but the merge is announced once.
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(store->theme("mine", false).name, "云端");
    EXPECT_EQ(CustomThemeLibrary::decode(readAll(themes / "library.json")), store->library());
}

TEST_F(ThemeStoreTest, AStrayLegacyThemeIsAdoptedOnceAsTheOldestRecord) {
    std::ofstream(themes / "old.json") << themeFile(customTheme("old"));
    // The file holds the id `paper`, which belongs to a built-in, so it must not be adopted.
    std::ofstream(themes / "bad.json") << themeFile(customTheme("paper"));
    std::filesystem::create_directories(legacy);
    std::ofstream(legacy / "shared.json") << themeFile(customTheme("shared"));
    {
        const auto store = accountStore();
        ASSERT_TRUE(store->library().records.contains("old"));
        // The lowest practical time lets any real edit or deletion win over an adopted theme, as
        // the deletion below does at 800'000'000.
        EXPECT_EQ(store->library().records.at("old").modifiedAt, 1.0);
        EXPECT_TRUE(store->library().records.contains("shared"));
        EXPECT_FALSE(store->library().records.contains("paper"));
        // Stores the adopting account's folder. A store with another folder finds a different
        // owner here and leaves the shared themes alone.
        EXPECT_EQ(defaults.string("customThemeLegacyOwner"), themes.string());
        store->deleteTheme("old");
    }
    const auto again = accountStore();
    EXPECT_FALSE(again->library().records.at("old").theme) << "the deletion holds";
    const auto ids = idsOf(again->themes());
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "old"), 0);

    // Another account's folder leaves the shared folder to the one that adopted it.
    themes = temporary.path() / "other" / "Themes";
    const auto other = accountStore();
    EXPECT_FALSE(other->library().records.contains("shared"));

    // A store given its folder adopts nothing.
    std::ofstream(themes / "stray.json") << themeFile(customTheme("stray"));
    EXPECT_FALSE(folderStore()->library().records.contains("stray"));
}

TEST_F(ThemeStoreTest, ARefusalOfTheWriteGuardLeavesLibraryAndListAsTheyWere) {
    writeLibrary({customTheme("mine")});
    const auto store = accountStore();
    // Set after the store exists, which shows that the guard is asked at each write and not once
    // at creation.
    session.refusal = "正在核对 iCloud 账号，暂时无法保存。请稍后重试。";
    const CustomThemeLibrary library = store->library();
    const auto themes = store->themes();
    // The local list `themes` hides the fixture's folder of the same name, hence `this->`.
    const std::string before = readAll(this->themes / "library.json");

    EXPECT_EQ(thrownText([&] { store->importTheme(temporary.write("new.json", themeFile(customTheme("new")))); }),
              *session.refusal);
    EXPECT_EQ(thrownText([&] { store->deleteTheme("mine"); }), *session.refusal);
    EXPECT_EQ(store->library(), library);
    EXPECT_EQ(store->themes(), themes);
    // Comparing the bytes also catches a rewrite that would decode to an equal library.
    EXPECT_EQ(readAll(this->themes / "library.json"), before);
}

}  // namespace
}  // namespace kelvo
