/*
 * Exercises a settings store kept as JSON, using real files in a temporary folder. Cases about
 * persistence write through one UserDefaults and open another on the same path, so the values they
 * read back must have come from disk. Cases about conversion or signals build the store without a
 * path and look at memory only. Where the file on disk is unusable, the Clock is pinned, because
 * the current second becomes part of the name the old content is kept under.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include "FileMode.hpp"
#include "KelvoCore/Support/Clock.hpp"
#include "KelvoCore/Support/Date.hpp"
#include "KelvoPlatform/UserDefaults.hpp"

namespace kelvo {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened yields an empty string, the same as an empty file. Binary mode
// keeps the bytes unchanged, which the damage cases rely on when they compare copies.
std::string contents(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}

// The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
// before a store opens it. The parent folder must already exist, since ofstream does not create
// one.
void write(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

using testing::fileMode;

// Directory order is unspecified, so the names are sorted to compare against a fixed list. Hidden
// files are included, so a leftover temporary file would show up too.
std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Members initialise in declaration order, so temporary has to come before the two paths built
// from it. The folder is only named here, not created: tests that place a file by hand create it
// first, and the others leave that to the store.
class UserDefaultsTests : public ::testing::Test {
protected:
    QTemporaryDir temporary;
    fs::path folder = fs::path(temporary.path().toStdString()) / "com.kelvo.test";
    fs::path file = folder / "defaults.json";
};

TEST_F(UserDefaultsTests, StoredBooleanFalseAndTextFalseReadDifferentlyAfterAReload) {
    {
        // The inner scope ends the first store before the file is opened again.
        UserDefaults defaults(file);
        defaults.set("flag", false);
        defaults.set("text", "false");
    }
    UserDefaults reloaded(file);
    const auto flag = reloaded.object("flag");
    const auto text = reloaded.object("text");
    ASSERT_TRUE(flag && text);
    // as<T>() gives a null pointer when the value is of another kind, so these checks see the
    // stored kind without conversion. string() does convert, which is why the same flag reads as
    // "0" further down.
    ASSERT_NE(flag->as<bool>(), nullptr);
    EXPECT_FALSE(*flag->as<bool>());
    EXPECT_EQ(flag->as<std::string>(), nullptr);
    ASSERT_NE(text->as<std::string>(), nullptr);
    EXPECT_EQ(*text->as<std::string>(), "false");
    EXPECT_EQ(text->as<bool>(), nullptr);
    EXPECT_EQ(reloaded.string("flag"), "0");
    EXPECT_EQ(reloaded.string("text"), "false");
}

TEST_F(UserDefaultsTests, EveryWritePersistsPrivatelyAndNothingElseLingersInTheFolder) {
    UserDefaults defaults(file);
    EXPECT_FALSE(fs::exists(folder));  // reading an absent store creates nothing
    defaults.set("syncDeviceID", "A1");
    defaults.set("syncGeneration-x", 2);
    defaults.removeObject("syncDeviceID");
    EXPECT_EQ(fileMode(folder), 0700u);
    EXPECT_EQ(fileMode(file), 0600u);
    // A temporary file or backup left behind by any of the three writes would appear in this list.
    EXPECT_EQ(entries(folder), std::vector<std::string>{"defaults.json"});
    UserDefaults reloaded(file);
    EXPECT_EQ(reloaded.object("syncDeviceID"), std::nullopt);
    EXPECT_EQ(reloaded.integer("syncGeneration-x"), 2);
}

TEST_F(UserDefaultsTests, ASettingsFileKeptAsALinkIsWrittenThroughAndStaysALink) {
    const fs::path dotfiles = fs::path(temporary.path().toStdString()) / "dotfiles";
    fs::create_directories(dotfiles);
    fs::create_directories(folder);
    write(dotfiles / "kelvo.json", R"({"themeId":"qing"})");
    // A relative target resolves against the folder holding the link, so this leads to dotfiles
    // beside com.kelvo.test. Saving by renaming a new file over the link's own path would replace
    // the link with a plain file and leave the one in dotfiles stale.
    fs::create_symlink("../dotfiles/kelvo.json", file);
    UserDefaults defaults(file);
    ASSERT_EQ(defaults.string("themeId"), "qing") << contents(dotfiles / "kelvo.json");

    defaults.set("launchAtLogin", true);

    ASSERT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(fs::read_symlink(file), "../dotfiles/kelvo.json");
    EXPECT_EQ(entries(folder), std::vector<std::string>{"defaults.json"});
    EXPECT_EQ(entries(dotfiles), std::vector<std::string>{"kelvo.json"});
    UserDefaults reloaded(file);
    EXPECT_EQ(reloaded.string("themeId"), "qing");
    EXPECT_TRUE(reloaded.boolean("launchAtLogin"));
}

TEST_F(UserDefaultsTests, RegisteredDefaultsAnswerReadsButAreNeverWritten) {
    UserDefaults defaults(file);
    // Registered values form a fallback layer below the stored ones. A stored false hides the
    // registered true, registering again does not disturb it, and removing the stored value
    // uncovers the registered one.
    defaults.registerDefaults({{"keepInMenuBarOnQuit", true}, {"themeId", "system"}});
    EXPECT_TRUE(defaults.boolean("keepInMenuBarOnQuit"));
    defaults.set("keepInMenuBarOnQuit", false);
    EXPECT_FALSE(defaults.boolean("keepInMenuBarOnQuit"));
    defaults.registerDefaults({{"keepInMenuBarOnQuit", true}});
    EXPECT_FALSE(defaults.boolean("keepInMenuBarOnQuit"));  // a stored value wins
    defaults.removeObject("keepInMenuBarOnQuit");
    EXPECT_TRUE(defaults.boolean("keepInMenuBarOnQuit"));

    const std::string written = contents(file);
    EXPECT_EQ(written.find("themeId"), std::string::npos) << written;
    EXPECT_EQ(written.find("keepInMenuBarOnQuit"), std::string::npos) << written;
    UserDefaults reloaded(file);
    // Registered values belong to the instance that received them, so a new store on the same file
    // knows nothing of themeId.
    EXPECT_EQ(reloaded.object("themeId"), std::nullopt);
}

TEST_F(UserDefaultsTests, ADamagedFileIsKeptAsideAndTheStoreStartsEmptyAndUsable) {
    Clock::ScopedOverride now(Date::fromSecondsSince1970(1700000000));
    const fs::path aside = folder / "defaults.json.damaged-1700000000";
    // The rows are damaged in different ways: JSON cut off before its closing brace, valid JSON
    // with an array at the top, a null value, an object of an unknown kind, and bytes that are not
    // UTF-8. One bad value is enough to set the whole file aside.
    for (const std::string& damage : {
             std::string("{\"themeId\": \"qing\""),
             std::string("[\"themeId\"]"),
             std::string("{\"themeId\": null}"),
             std::string("{\"themeId\": {\"unknown\": 1}}"),
             std::string("\xff\xfe"),
         }) {
        // Each round needs an empty folder. With the clock fixed, a copy left from the previous
        // round would already hold the expected name, and the next one would get a numbered
        // suffix.
        fs::remove_all(folder);
        fs::create_directories(folder);
        write(file, damage);
        UserDefaults defaults(file);
        EXPECT_EQ(defaults.object("themeId"), std::nullopt) << damage;
        EXPECT_EQ(contents(aside), damage);
        // The move happens while the store is being constructed, so the path is already free
        // before the first set writes a new file.
        EXPECT_FALSE(fs::exists(file));
        defaults.set("themeId", "ink");
        EXPECT_EQ(UserDefaults(file).string("themeId"), "ink");
    }
}

TEST_F(UserDefaultsTests, ASecondDamageOnTheSameSecondKeepsBothCopies) {
    Clock::ScopedOverride now(Date::fromSecondsSince1970(1700000000));
    fs::create_directories(folder);
    // Bare words are not JSON, so opening the store moves the file away and frees the path for the
    // next one. The second copy finds its name taken within the same second and gets "-2" rather
    // than overwriting the first.
    write(file, "first");
    UserDefaults first(file);
    write(file, "second");
    UserDefaults second(file);
    EXPECT_EQ(contents(folder / "defaults.json.damaged-1700000000"), "first");
    EXPECT_EQ(contents(folder / "defaults.json.damaged-1700000000-2"), "second");
}

TEST_F(UserDefaultsTests, AFileOverTheSizeLimitIsSetAsideUnreadAndOneAtTheLimitLoads) {
    Clock::ScopedOverride now(Date::fromSecondsSince1970(1700000000));
    const fs::path aside = folder / "defaults.json.damaged-1700000000";
    // {"themeId":"ink","padding":"…"} padded to the limit, then one byte over it.
    const std::string head = "{\"themeId\":\"ink\",\"padding\":\"";
    // The 2 subtracted stands for the closing quote and brace, so the total is exactly
    // maxFileBytes. The later text subtracts only 1 and ends one byte above it.
    const std::string atLimit = head + std::string(UserDefaults::maxFileBytes - head.size() - 2, 'p') + "\"}";
    ASSERT_EQ(atLimit.size(), UserDefaults::maxFileBytes);
    fs::create_directories(folder);
    write(file, atLimit);
    EXPECT_EQ(UserDefaults(file).string("themeId"), "ink");
    EXPECT_FALSE(fs::exists(aside));

    const std::string overLimit = head + std::string(UserDefaults::maxFileBytes - head.size() - 1, 'p') + "\"}";
    write(file, overLimit);
    UserDefaults defaults(file);
    EXPECT_EQ(defaults.object("themeId"), std::nullopt);
    // The full size shows that the file was moved whole, not truncated to the limit.
    EXPECT_EQ(fs::file_size(aside), UserDefaults::maxFileBytes + 1);
    EXPECT_FALSE(fs::exists(file));
    defaults.set("themeId", "qing");
    EXPECT_EQ(UserDefaults(file).string("themeId"), "qing");
}

TEST_F(UserDefaultsTests, AFileUnderTheLimitThatWouldTakeFarMoreToReadIsSetAside) {
    Clock::ScopedOverride now(Date::fromSecondsSince1970(1700000000));
    // Under 8 MiB of text, but millions of empty objects: hundreds of megabytes once built.
    std::string hostile = "{\"themeId\":\"ink\",\"junk\":[{}";
    while (hostile.size() + 5 < UserDefaults::maxFileBytes) hostile += ",{}";
    // The loop adds three bytes only while they and these two still fit, so the finished text
    // stays below maxFileBytes. The size limit alone therefore cannot be what turns this file
    // away.
    hostile += "]}";
    fs::create_directories(folder);
    write(file, hostile);
    EXPECT_EQ(UserDefaults(file).object("themeId"), std::nullopt);
    EXPECT_EQ(fs::file_size(folder / "defaults.json.damaged-1700000000"), hostile.size());
}

TEST_F(UserDefaultsTests, AWriteThatWouldOutgrowTheSizeLimitKeepsTheLastFile) {
    UserDefaults defaults(file);
    defaults.set("themeId", "ink");
    const std::string before = contents(file);
    // The value alone is as long as the limit, so with its key and punctuation the file would
    // exceed it. Memory accepts the value while the file keeps its previous content, so the two
    // differ until the value is removed.
    defaults.set("padding", std::string(UserDefaults::maxFileBytes, 'p'));
    EXPECT_EQ(defaults.string("padding")->size(), UserDefaults::maxFileBytes);
    EXPECT_EQ(contents(file), before);
    defaults.removeObject("padding");
    defaults.set("themeId", "qing");
    EXPECT_EQ(UserDefaults(file).string("themeId"), "qing");
    EXPECT_EQ(UserDefaults(file).object("padding"), std::nullopt);
}

TEST_F(UserDefaultsTests, SomethingOtherThanAFileAtThePathIsMovedAside) {
    Clock::ScopedOverride now(Date::fromSecondsSince1970(5));
    // This creates a directory at the path of the settings file itself. It is renamed like a
    // damaged file, with the pinned second 5 as its suffix.
    fs::create_directories(file);
    UserDefaults defaults(file);
    defaults.set("k", 1);
    EXPECT_TRUE(fs::is_directory(folder / "defaults.json.damaged-5"));
    EXPECT_EQ(UserDefaults(file).integer("k"), 1);
}

TEST_F(UserDefaultsTests, TheChangeSignalFollowsEveryWriteWithTheNewValueInPlace) {
    UserDefaults defaults;
    std::vector<std::optional<std::string>> seen;
    // The handler reads the store while the signal is being delivered, so each entry shows what a
    // listener would see at that moment. Setting an equal value still signals, and so does
    // registering defaults.
    QObject::connect(&defaults, &UserDefaults::didChange, [&] { seen.push_back(defaults.string("sortMode")); });
    defaults.set("sortMode", "manual");
    defaults.set("sortMode", "manual");
    defaults.removeObject("sortMode");
    defaults.registerDefaults({{"sortMode", "daysAsc"}});
    EXPECT_EQ(seen, (std::vector<std::optional<std::string>>{"manual", "manual", std::nullopt, "daysAsc"}));
}

TEST_F(UserDefaultsTests, AWriteFromAnotherThreadIsAnnouncedOnTheMainThread) {
    UserDefaults defaults(file);
    QThread* announcedOn = nullptr;
    // Without a receiver object, the lambda runs on whichever thread emits. It would record the
    // worker thread if the store emitted directly from set.
    QObject::connect(&defaults, &UserDefaults::didChange, [&] { announcedOn = QThread::currentThread(); });
    std::thread([&] { defaults.set("menuBarOnly", true); }).join();
    // The join guarantees that the write has finished, yet nothing has been announced: the signal
    // waits in the main thread's event queue until processEvents runs.
    EXPECT_EQ(announcedOn, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(announcedOn, QCoreApplication::instance()->thread());
    EXPECT_TRUE(UserDefaults(file).boolean("menuBarOnly"));
}

TEST_F(UserDefaultsTests, TextThatIsNotUTF8IsRefusedWithoutAChange) {
    UserDefaults defaults(file);
    QSignalSpy changes(&defaults, &UserDefaults::didChange);
    // The invalid text sits in a value, then in a key, then inside an array, where the valid "ok"
    // beside it does not save the list. Each call is dropped whole, with no signal, no value in
    // memory and no file.
    defaults.set("name", std::string("\xff"));
    defaults.set(std::string("\xc3"), "value");
    defaults.set("list", DefaultsValue::Array{"ok", std::string("\xe4\xb8")});
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(defaults.object("name"), std::nullopt);
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(UserDefaultsTests, TypedReadsConvertLikeThePlatform) {
    struct Case {
        DefaultsValue stored;
        std::optional<std::string> text;
        bool flag;
        std::int64_t integer;
        double number;
    };
    // Integers are cut toward zero, so -2.75 gives -2, and 1e300, which does not fit in 64 bits,
    // gives 0. Text converts by its own rules: "3.5" reads as 3 and 3.5 but is false as a flag,
    // while "7" is true. Bytes and arrays have no text form and read as false or 0.
    const std::vector<Case> cases{
        {true, "1", true, 1, 1},
        {false, "0", false, 0, 0},
        {42, "42", true, 42, 42},
        {0, "0", false, 0, 0},
        {2.75, "2.75", true, 2, 2.75},
        {-2.75, "-2.75", true, -2, -2.75},
        {1e300, "1e+300", true, 0, 1e300},
        {"YES", "YES", true, 0, 0},
        {"true", "true", true, 0, 0},
        {"false", "false", false, 0, 0},
        {"7", "7", true, 7, 7},
        {"3.5", "3.5", false, 3, 3.5},
        {"abc", "abc", false, 0, 0},
        {DefaultsValue::Bytes{{1}}, std::nullopt, false, 0, 0},
        {DefaultsValue::Array{"a"}, std::nullopt, false, 0, 0},
    };
    UserDefaults defaults;
    for (const auto& c : cases) {
        defaults.set("k", c.stored);
        const std::string label = json::writeCompact(c.stored.toJson());
        EXPECT_EQ(defaults.string("k"), c.text) << label;
        EXPECT_EQ(defaults.boolean("k"), c.flag) << label;
        EXPECT_EQ(defaults.integer("k"), c.integer) << label;
        EXPECT_EQ(defaults.number("k"), c.number) << label;
    }
    EXPECT_EQ(defaults.string("absent"), std::nullopt);
    EXPECT_FALSE(defaults.boolean("absent"));
    EXPECT_EQ(defaults.integer("absent"), 0);
    EXPECT_EQ(defaults.number("absent"), 0);
}

TEST_F(UserDefaultsTests, StringArraysHoldOnlyTexts) {
    UserDefaults defaults;
    defaults.set("pairs", DefaultsValue::Array{"A|B", "C|D"});
    // A single number among the texts makes the whole array unreadable as strings; it is neither
    // skipped nor converted.
    defaults.set("mixed", DefaultsValue::Array{"A|B", 1});
    defaults.set("text", "A|B");
    EXPECT_EQ(defaults.stringArray("pairs"), (std::vector<std::string>{"A|B", "C|D"}));
    EXPECT_EQ(defaults.stringArray("mixed"), std::nullopt);
    EXPECT_EQ(defaults.stringArray("text"), std::nullopt);
    EXPECT_EQ(defaults.stringArray("absent"), std::nullopt);
}

}  // namespace
}  // namespace kelvo
