/*
 * Checks where the festival list comes from: the application's own copy, or a fallback file that
 * is used only when that copy is missing. Small JSON files in a temporary folder are passed as the
 * two places, and the number of entries loaded tells which was read.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <QTemporaryDir>

#include "Kelvo/Services/Appearance/FestivalLibrary.hpp"
#include "KelvoCore/Editing/FestivalStore.hpp"

namespace kelvo {
namespace {

const std::string oneRow = R"([{"id":"a","name":"元旦","calendarKind":"solar","month":1,"day":1,"emoji":"🎉"}])";

// The stream is a temporary that closes at the end of its statement, so the file is complete
// before its path is returned.
std::filesystem::path write(const QTemporaryDir& folder, const char* name, const std::string& bytes) {
    const std::filesystem::path file = std::filesystem::path(folder.path().toStdString()) / name;
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
}

TEST(FestivalLibraryTests, TheApplicationCarriesTheLibraryOfTheSourceTree) {
    const auto shipped =
        FestivalStore::load(std::filesystem::path(KELVO_SOURCE_DIR) / "Resources" / "festivals.json");
    // Without this, two lists that both failed to load would compare equal.
    ASSERT_FALSE(shipped.empty());
    EXPECT_EQ(FestivalLibrary::load(), shipped);
}

TEST(FestivalLibraryTests, OnlyADevelopmentBuildLooksInTheWorkingDirectory) {
    const FestivalLibrary::Places places = FestivalLibrary::applicationPlaces();
    // The macro is an ordinary condition, so both branches compile in either build.
    if (KELVO_DEVELOPMENT_RESOURCES) {
        ASSERT_TRUE(places.fallbackFile.has_value());
        EXPECT_EQ(*places.fallbackFile, std::filesystem::current_path() / "Resources" / "festivals.json");
    } else {
        EXPECT_EQ(places.fallbackFile, std::nullopt);
    }
}

TEST(FestivalLibraryTests, TheFallbackIsReadOnlyWhenTheBundledFileIsMissing) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::filesystem::path fallback = write(folder, "fallback.json", oneRow);
    const QString missing = folder.filePath(QStringLiteral("missing.json"));

    // The single entry can only come from the fallback.
    EXPECT_EQ(FestivalLibrary::load({missing, fallback}).size(), 1u);
    EXPECT_TRUE(FestivalLibrary::load({missing, std::nullopt}).empty());

    // A bundled file that is there decides, even when it is broken.
    const QString broken = QString::fromStdString(write(folder, "broken.json", "[{").string());
    EXPECT_TRUE(FestivalLibrary::load({broken, fallback}).empty());
    // A valid but empty list also counts as present, so the result stays empty although the
    // fallback has an entry.
    const QString bundled = QString::fromStdString(write(folder, "bundled.json", "[]").string());
    EXPECT_TRUE(FestivalLibrary::load({bundled, fallback}).empty());
}

}  // namespace
}  // namespace kelvo
