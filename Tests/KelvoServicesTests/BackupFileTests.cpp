/*
 * Exercises backup files from both ends: days are exported to disk and read back, bad or oversized
 * files are refused, and settings are turned into text and applied again. The fixture joins a test
 * world of store, icons, pins and defaults with helpers that make days and run exports. An export
 * runs on a future, so a wrapper waits for it and returns its failure as text, while a read
 * reports failure by the type and message of its exception. The settings tests need no fixture and
 * work on fresh defaults.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QRandomGenerator>
#include <QTest>

#include "BackupTestSupport.hpp"
#include "IconTestImages.hpp"
#include "Kelvo/Services/Backup/BackupReadError.hpp"
#include "Kelvo/Services/Shell/AppRuntime.hpp"
#include "KelvoCore/Support/Json.hpp"
#include "KelvoCore/Sync/BackupCodec.hpp"

namespace kelvo::testing {
namespace {

// A PNG of noise that compresses badly: about 3 MB.
QByteArray noisyPng() {
    QImage image(1000, 1000, QImage::Format_RGB32);
    // The fixed seed gives the same picture on every call.
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        // Format_RGB32 expects 0xFF in the top byte. The other three stay random, and 3 bytes for
        // each of 1,000,000 pixels make up the 3 MB.
        for (int x = 0; x < image.width(); ++x) line[x] = random.generate() | 0xFF000000u;
    }
    return encodedImage(image, "png");
}

// Copies by length, because picture bytes contain zeros that would cut a C string short.
std::string bytesOf(const QByteArray& bytes) { return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())); }

// GoogleTest builds a new fixture for each test, and with it a new BackupWorld base.
struct BackupFileTests : ::testing::Test, BackupWorld {
    BackupService::ExportSource source() { return {icons.directory(), pins.pinnedID, defaults, Date(now)}; }

    // Runs the export as the application does and gives its failure, if any.
    std::optional<std::string> exportTo(const std::vector<std::shared_ptr<ModelObject>>& rows,
                                        const std::filesystem::path& file) {
        QFuture<void> done = BackupService::exportBackup(rows, file, source());
        // Keeps the event loop turning while it waits, so work queued for this thread can still
        // run. It is an EXPECT because the ASSERT macros return without a value and do not compile
        // in a function that returns one.
        EXPECT_TRUE(QTest::qWaitFor([&] { return done.isFinished(); }, 20'000));
        try {
            // Rethrows what the future holds, which is how a failed export arrives here. The
            // caller gets the text, or nullopt for success.
            done.waitForFinished();
        } catch (const std::exception& error) {
            return error.what();
        }
        return std::nullopt;
    }

    // Fills the two places an icon can come from independently: a file in the icon folder and
    // bytes in the row. The row names a file even when none is written, which makes the case of a
    // missing file.
    std::shared_ptr<ModelObject> dayWithIcon(const std::string& name, const std::optional<std::string>& fileBytes,
                                             const std::optional<std::string>& storedBytes) {
        const auto row = savedDay(name);
        const std::string iconName = UUID::random().uuidString() + ".png";
        if (fileBytes) {
            // An ofstream does not create folders and would fail without a sign. The temporary
            // stream below closes at the end of its statement, so the bytes are on disk before an
            // export looks for them.
            std::filesystem::create_directories(icons.directory());
            std::ofstream(icons.directory() / iconName, std::ios::binary) << *fileBytes;
        }
        row->set(EventEntity::iconFile, std::optional<std::string>(iconName));
        row->set(EventEntity::iconImageData, storedBytes ? std::optional<Blob>(Blob{*storedBytes}) : std::nullopt);
        context->save();
        return row;
    }
};

TEST_F(BackupFileTests, AnExportReadsBackWithPinSortOrderAndIcon) {
    const auto pinned = savedDay("生日", true);
    const std::string png = bytesOf(pngBytes(32, 32));
    const auto withIcon = dayWithIcon("旅行", png, std::nullopt);
    const std::filesystem::path file = folder.file("days.kelvo-backup");

    // The pinned day goes in second and has to come back second: events keep the order of the rows
    // given, whatever the pin says.
    ASSERT_EQ(exportTo({withIcon, pinned}, file), std::nullopt);
    const BackupFile read = BackupService::read(file);
    EXPECT_EQ(read.version, 2);
    EXPECT_EQ(read.exportedAt, Date(now));
    ASSERT_EQ(read.events.size(), 2u);
    EXPECT_EQ(read.events[0].name, "旅行");
    EXPECT_FALSE(read.events[0].pinned);
    // A small picture comes back byte for byte, so it was not encoded again on the way.
    EXPECT_EQ(base64Decode(*read.events[0].iconBase64), png);
    EXPECT_TRUE(read.events[1].pinned);
    EXPECT_FALSE(read.events[1].iconBase64);
    for (const BackupEvent& each : read.events) EXPECT_EQ(each.sortOrder, 0);
}

TEST_F(BackupFileTests, IconsAreExportedAsAnImportKeepsThem) {
    const std::string small = bytesOf(pngBytes(40, 40, Qt::red));
    const std::string stored = bytesOf(pngBytes(20, 20, Qt::blue));
    const std::string large = bytesOf(noisyPng());
    // Checks the premise: if the noise compressed to less than the limit, the case of a file over
    // 2 MB would test nothing.
    ASSERT_GT(large.size(), IconStore::maxImageBytes);
    const std::string wide = bytesOf(pngBytes(5000, 10));
    // One byte over the bound is the smallest file that has to be passed over.
    const std::string huge = std::string(BackupService::maxIconFileBytes + 1, 'x');
    struct Case {
        const char* name;
        std::optional<std::string> file;
        std::optional<std::string> stored;
        // The size of the picture exported; empty for no icon.
        std::optional<QSize> exported;
        std::optional<std::string> exactBytes;
    };
    // A usable file wins over the stored bytes, which step in when the file is missing or too big
    // to read. Pictures over a limit are scaled until the longer side is 512: 5000 x 10 becomes
    // 512 x 1, since 10 * 512 / 5000 is about 1. Bytes that are no picture cost the day its icon,
    // not its place in the backup. `exactBytes` is empty where the picture is encoded anew and its
    // bytes cannot be foretold.
    const std::vector<Case> cases{
        {"file", small, stored, QSize(40, 40), small},
        {"missing file", std::nullopt, stored, QSize(20, 20), stored},
        {"file over the reader's bound", huge, stored, QSize(20, 20), stored},
        {"file over 2 MB", large, std::nullopt, QSize(512, 512), std::nullopt},
        {"too wide for an import", wide, std::nullopt, QSize(512, 1), std::nullopt},
        {"large bytes that are no picture", std::string(3'000'000, 'x'), std::nullopt, std::nullopt, std::nullopt},
        {"no icon", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    std::vector<std::shared_ptr<ModelObject>> rows;
    for (const Case& test : cases) rows.push_back(dayWithIcon(test.name, test.file, test.stored));

    const BackupFile built = BackupService::document(rows, source());
    // Stops on a mismatch, because the loop below steps through both lists with one index.
    ASSERT_EQ(built.events.size(), cases.size());
    for (std::size_t index = 0; index < cases.size(); ++index) {
        const Case& test = cases[index];
        const BackupEvent& record = built.events[index];
        EXPECT_EQ(record.iconBase64.has_value(), test.exported.has_value()) << test.name;
        // A disagreement was reported just above; past this line both values exist and can be
        // dereferenced.
        if (!record.iconBase64 || !test.exported) continue;
        const std::string bytes = *base64Decode(*record.iconBase64);
        EXPECT_LE(bytes.size(), IconStore::maxImageBytes) << test.name;
        EXPECT_EQ(IconStore::validatedImage(QByteArray::fromStdString(bytes)).size(), *test.exported) << test.name;
        if (test.exactBytes) {
            EXPECT_EQ(bytes, *test.exactBytes) << test.name;
        }
    }
}

TEST_F(BackupFileTests, ADayWithALargeIconExportsAndImportsAgain) {
    const auto row = dayWithIcon("大图标", bytesOf(noisyPng()), std::nullopt);
    const std::filesystem::path file = folder.file("large.kelvo-backup");
    ASSERT_EQ(exportTo({row}, file), std::nullopt);

    // A second world stands in for another computer. It has no day in common with the first, so
    // the record counts as new: 1 imported, 0 skipped.
    BackupWorld elsewhere;
    const BackupFile read = BackupService::read(file);
    EXPECT_EQ(elsewhere.merge(read), (ImportSummary{1, 0}));
    const auto imported = elsewhere.row(row->get(EventEntity::id));
    ASSERT_NE(imported, nullptr);
    // The 1000 x 1000 picture arrives as 512 x 512, the size it was given to fit the limit.
    EXPECT_EQ(elsewhere.icons.load(imported->get(EventEntity::iconFile))->size(), QSize(512, 512));
}

TEST_F(BackupFileTests, ARecordABackupCannotHoldFailsTheExportWithoutAFile) {
    const auto row = savedDay("坏日子");
    // Before year 1: no ISO 8601 text exists for it.
    row->set(EventEntity::createdAt, Date(-70'000'000'000.0));
    context->save();
    const std::filesystem::path file = folder.file("bad.kelvo-backup");
    // A good day stands before the bad one, so a valid record does not lead to a partial file.
    EXPECT_EQ(exportTo({savedDay("好日子"), row}, file), "备份中的「坏日子」包含无效字段");
    EXPECT_FALSE(std::filesystem::exists(file));

    // Text that is not UTF-8 gets past no writer: the record is named, and nothing is written.
    BackupFile unencodable = document({record(UUID::random(), "好"), record(UUID::random(), "坏\xFF")});
    try {
        BackupService::write(unencodable, file);
        FAIL() << "the document was written";
    } catch (const EventValidationError& error) {
        // `rfind` from position 0 tests for a prefix. The comparison ends before the invalid byte,
        // whose form in the message is left open.
        EXPECT_EQ(error.message().rfind("备份中的「坏", 0), 0u) << error.message();
    }
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(BackupFileTests, AnExportHoldsAtMostTheDaysAReadAccepts) {
    // One saved row repeated to the limit: entries are counted, not distinct days, and the read
    // accepts the repeated ids too.
    const std::vector<std::shared_ptr<ModelObject>> full(BackupCodec::maxEvents, savedDay("日子"));
    const std::filesystem::path file = folder.file("full.kelvo-backup");
    EXPECT_EQ(exportTo(full, file), std::nullopt);
    EXPECT_EQ(BackupService::read(file, TimeZone::utc()).events.size(), BackupCodec::maxEvents);

    std::vector<std::shared_ptr<ModelObject>> over = full;
    over.push_back(savedDay("多一个"));
    const std::filesystem::path refused = folder.file("over.kelvo-backup");
    // One day over the limit refuses the whole export; the list is not cut to fit.
    EXPECT_EQ(exportTo(over, refused), "单份备份最多包含 10,000 个日子");
    EXPECT_FALSE(std::filesystem::exists(refused));
}

TEST_F(BackupFileTests, ReadRefusesWhatADocumentCannotBe) {
    const std::filesystem::path oversized = folder.file("oversized.kelvo-backup");
    std::ofstream(oversized).close();
    // Grows the file without writing data. Its zeros are no JSON either, so the message about the
    // size shows that the size is judged before the content.
    std::filesystem::resize_file(oversized, BackupCodec::maxBytes + 1);
    const std::filesystem::path fifo = folder.file("fifo.kelvo-backup");
    // No writer opens this fifo, so a plain blocking open would hang the test; the read has to end
    // in a file error instead.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    json::Value newer = json::parse(BackupCodec::encode(document({record(UUID::random(), "B")})));
    // One above version 2, which exports write.
    newer["version"] = 3;
    const std::filesystem::path future = folder.write("newer.kelvo-backup", json::writePretty(newer));

    struct Case {
        std::filesystem::path file;
        std::optional<std::string> message;  // empty: a file error
    };
    for (const Case& test : std::vector<Case>{{oversized, "备份文件超过 32 MB"},
                                              {future, "暂不支持备份版本 3"},
                                              {fifo, std::nullopt},
                                              {folder.file("missing.kelvo-backup"), std::nullopt}}) {
        try {
            BackupService::read(test.file);
            ADD_FAILURE() << test.file << " was read";
        } catch (const EventValidationError& error) {
            // A case without a message that lands here fails the comparison, just as a case with
            // one fails in the branch below, so the kind of error is checked as well.
            EXPECT_EQ(std::optional<std::string>(error.message()), test.message) << test.file;
        } catch (const FileError&) {
            EXPECT_FALSE(test.message) << test.file;
        }
    }
}

// Decodes the same bytes directly to get the technical text the detail should hold. The word
// returned when no decoding error occurs keeps an empty detail from matching by accident.
std::string readersOwnWords(const std::string& bytes) {
    try {
        BackupCodec::decode(bytes, TimeZone::utc());
    } catch (const json::DecodingError& error) {
        return error.what();
    }
    return "nothing";
}

// The reader's own words never reach the message; they are kept as the detail.
TEST_F(BackupFileTests, AFileThatIsNoReadableBackupIsRefusedInWordsAPersonUnderstands) {
    json::Value damagedDay = json::parse(BackupCodec::encode(document({record(UUID::random(), "A"), record(UUID::random(), "B")})));
    // A null name is valid JSON but no valid record. It sits at index 1 and is reported as day 2,
    // since the message counts from one.
    damagedDay["events"][1]["name"] = nullptr;
    const std::string backup = BackupCodec::encode(document({record(UUID::random(), "A")}));
    // The random bytes are built with an explicit length of 16 because they contain zeros. In the
    // backup cut short, the third line holds 11 characters, so the input ends at column 12. The
    // later version is made by cutting the text at its last version key and writing 7 in its
    // place.
    const struct {
        const char* label;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"an empty file", "", "备份文件是空的，里面没有可导入的日子。"},
        {"blank lines only", " \n\n", "备份文件是空的，里面没有可导入的日子。"},
        {"random bytes", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), "这个文件不是 Kelvo 的备份，无法导入。"},
        {"plain text", "hello", "这个文件不是 Kelvo 的备份，无法导入。"},
        {"a JSON list", "[1, 2]", "这个文件不是 Kelvo 的备份，无法导入。"},
        {"an unrelated JSON object", R"({"name": "settings", "items": []})", "这个文件不是 Kelvo 的备份，无法导入。"},
        {"a backup cut short", "{\n  \"events\": [\n    {\"id\": ", "备份文件已损坏（第 3 行第 12 列），无法导入。"},
        {"a backup with a damaged second day", json::writePretty(damagedDay), "备份文件已损坏（第 2 个日子），无法导入。"},
        {"a backup of a later version", backup.substr(0, backup.rfind("\"version\"")) + "\"version\" : 7\n}",
         "暂不支持备份版本 7"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        try {
            BackupService::read(folder.write("file.kelvo-backup", item.bytes));
            ADD_FAILURE() << "the file was read";
        } catch (const BackupReadError& error) {
            EXPECT_EQ(error.message(), item.message);
            EXPECT_EQ(error.detail(), readersOwnWords(item.bytes));
        } catch (const EventValidationError& error) {
            // The message has to match whichever of the two types is thrown; only the first is
            // also checked for its detail.
            EXPECT_EQ(error.message(), item.message);
        }
    }
}

TEST(BackupSettingsTests, EachValueIsWrittenOnlyWhenItsKeyAcceptsIt) {
    struct Case {
        const char* key;
        const char* value;
        std::optional<DefaultsValue> written;  // empty: left alone
    };
    // Switches take 0, 1, true and false in lower case and are stored as booleans, not text.
    // Choices need their exact spelling, without spaces, and the old iconAndText is stored as
    // compact. A theme has to be in the list passed in, so "mine" is refused. An empty time zone
    // is a value of its own and gets written. The last key is not among the exported settings and
    // is left alone even with a valid switch value.
    const std::vector<Case> cases{
        {"keepInMenuBarOnQuit", "0", DefaultsValue(false)},
        {"keepInMenuBarOnQuit", "true", DefaultsValue(true)},
        {"keepInMenuBarOnQuit", "yes", std::nullopt},
        {"keepInMenuBarOnQuit", "TRUE", std::nullopt},
        {"menuBarShowPast", "1", DefaultsValue(true)},
        {"menuBarShowPast", "false", DefaultsValue(false)},
        {"sortMode", "manual", DefaultsValue("manual")},
        {"sortMode", " manual", std::nullopt},
        {"mainViewMode", "calendar", DefaultsValue("calendar")},
        {"mainViewMode", "grid", std::nullopt},
        {"themeId", "qing", DefaultsValue("qing")},
        {"themeId", "mine", std::nullopt},
        {"menuBarStyle", "iconAndText", DefaultsValue("compact")},
        {"menuBarStyle", "daysOnly", DefaultsValue("daysOnly")},
        {"menuBarStyle", "IconOnly", std::nullopt},
        {"timeZoneIdentifier", "", DefaultsValue("")},
        {"timeZoneIdentifier", "Europe/Paris", DefaultsValue("Europe/Paris")},
        {"timeZoneIdentifier", "Mars/Base", std::nullopt},
        {"menuBarOnly", "1", std::nullopt},
    };
    for (const Case& test : cases) {
        UserDefaults defaults;
        AppRuntime::registerDefaults(defaults);
        // A stored value that no case writes, so that "left alone" shows.
        defaults.set(test.key, "before");
        BackupService::applySettings({{test.key, test.value}}, defaults, {"system", "qing"});
        EXPECT_EQ(defaults.object(test.key), test.written.value_or(DefaultsValue("before")))
            << test.key << " = \"" << test.value << "\"";
    }
}

TEST(BackupSettingsTests, TheRegisteredDefaultsExportAsTextAndRestoreAsTheyWere) {
    UserDefaults exported;
    AppRuntime::registerDefaults(exported);
    // Nothing has been stored yet, so these texts come from the registered defaults, with switches
    // written as 1 and 0.
    const std::map<std::string, std::string> settings = BackupService::settings(exported);
    EXPECT_EQ(settings, (std::map<std::string, std::string>{{"themeId", "system"},
                                                             {"sortMode", "daysAsc"},
                                                             {"keepInMenuBarOnQuit", "1"},
                                                             {"menuBarStyle", "compact"},
                                                             {"menuBarShowPast", "0"},
                                                             {"timeZoneIdentifier", ""},
                                                             {"mainViewMode", "list"}}));

    UserDefaults restored;
    AppRuntime::registerDefaults(restored);
    // Moves the seven settings off their defaults first, so a value the restore failed to write
    // would show below.
    restored.set("themeId", "qing");
    restored.set("sortMode", "manual");
    restored.set("keepInMenuBarOnQuit", false);
    restored.set("menuBarStyle", "iconOnly");
    restored.set("menuBarShowPast", true);
    restored.set("timeZoneIdentifier", "Europe/Paris");
    restored.set("mainViewMode", "calendar");
    BackupService::applySettings(settings, restored, {"system", "qing"});
    // Compares stored values, not texts: "1" has to be the boolean true again.
    for (const std::string_view key : AppRuntime::settingsKeys) EXPECT_EQ(restored.object(key), exported.object(key)) << key;
}

}  // namespace
}  // namespace kelvo::testing
