/*
 * Checks how an application identifier and two base folders turn into the paths for defaults,
 * store and app groups, with release and preview kept apart. Paths are compared as plain values,
 * and files are made only below a temporary folder. The identifier decides the flavour, and one
 * that cannot name a folder falls back to the preview's.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <QTemporaryDir>

#include "FileMode.hpp"
#include "KelvoPlatform/AppPaths.hpp"
#include "KelvoPlatform/UserDefaults.hpp"
#include "ScopedEnvironment.hpp"

namespace kelvo {
namespace {

namespace fs = std::filesystem;

using testing::fileMode;

// Compares the text of the paths, so neither has to exist. data/KelvoPreview seen from data/Kelvo
// is "../KelvoPreview", which starts with ".." and so lies outside, although the one name begins
// with the other. A folder counts as within itself, since its relative path is ".".
bool isWithin(const fs::path& path, const fs::path& folder) {
    const auto relative = path.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

class AppPathsTests : public ::testing::Test {
protected:
    QTemporaryDir temporary;
    // Initialised from temporary, so it has to stay declared after it.
    fs::path root = temporary.path().toStdString();
};

TEST_F(AppPathsTests, ReleaseAndPreviewKeepToTheirOwnFolders) {
    const AppPaths release("com.kelvo.app", root / "config", root / "data");
    const AppPaths preview("com.kelvo.preview", root / "config", root / "data");
    EXPECT_EQ(release.defaultsFile(), root / "config/com.kelvo.app/defaults.json");
    EXPECT_EQ(preview.defaultsFile(), root / "config/com.kelvo.preview/defaults.json");
    EXPECT_EQ(release.applicationSupport(), root / "data/Kelvo");
    EXPECT_EQ(preview.applicationSupport(), root / "data/KelvoPreview");
    EXPECT_EQ(release.defaultStoreFile(), root / "data/Kelvo/default.store");
    EXPECT_EQ(preview.defaultStoreDirectory(), root / "data/KelvoPreview");
    for (const auto& previewFolder : {preview.configDirectory(), preview.applicationSupport()}) {
        EXPECT_FALSE(isWithin(previewFolder, release.configDirectory())) << previewFolder;
        EXPECT_FALSE(isWithin(previewFolder, release.applicationSupport())) << previewFolder;
    }
    EXPECT_FALSE(fs::exists(root / "config"));  // naming a folder creates nothing

    // What one writes the other never reads.
    UserDefaults(release.defaultsFile()).set("themeId", "ink");
    UserDefaults(preview.defaultsFile()).set("themeId", "night");
    // A new UserDefaults is built for each read, so the test itself carries no value over from the
    // writing object.
    EXPECT_EQ(UserDefaults(release.defaultsFile()).string("themeId"), "ink");
    EXPECT_EQ(UserDefaults(preview.defaultsFile()).string("themeId"), "night");
}

TEST_F(AppPathsTests, ATestRunNeverTouchesTheReleaseFolders) {
    // Both variables must be set before current() is called, and they stay set until the test
    // ends.
    ScopedEnvironment config("XDG_CONFIG_HOME", (root / "config").string());
    ScopedEnvironment data("XDG_DATA_HOME", (root / "data").string());
    const AppPaths paths = AppPaths::current();
    EXPECT_EQ(paths.bundleIdentifier(), "com.kelvo.preview");
    EXPECT_EQ(paths.defaultsFile(), root / "config/com.kelvo.preview/defaults.json");
    EXPECT_EQ(paths.applicationSupport(), root / "data/KelvoPreview");
}

TEST_F(AppPathsTests, AnIdentifierThatCannotNameAFolderTakesThePreviewsFolders) {
    for (const char* identifier : {"", "..", "../com.kelvo.app", "com/kelvo", ".hidden"}) {
        // Joined as it stands, "../com.kelvo.app" would climb out of the config folder. The
        // fallback is the preview, so a bad identifier does not end up in the release's data.
        const AppPaths paths(identifier, root / "config", root / "data");
        EXPECT_EQ(paths.bundleIdentifier(), "com.kelvo.preview") << identifier;
        EXPECT_EQ(paths.applicationSupport(), root / "data/KelvoPreview") << identifier;
    }
}

TEST_F(AppPathsTests, TheAppGroupContainerIsMadePrivateAndOnlyForPlainNames) {
    const AppPaths paths("com.kelvo.app", root / "config", root / "data");
    const auto container = paths.appGroupContainer("group.com.kelvo.app");
    ASSERT_TRUE(container.has_value());
    EXPECT_EQ(*container, root / "data/kelvo-app-groups/group.com.kelvo.app");
    EXPECT_TRUE(fs::is_directory(*container));
    EXPECT_EQ(fileMode(*container), 0700u);
    EXPECT_EQ(fileMode(root / "data/kelvo-app-groups"), 0700u);
    for (const char* identifier : {"", "..", "../escape", "a/b", "-x"}) {
        EXPECT_EQ(paths.appGroupContainer(identifier), std::nullopt) << identifier;
    }
    // One entry means the refused names left nothing behind here: "a/b" would have shown up as a
    // folder "a". "../escape" would have landed one level higher, outside this count.
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "data/kelvo-app-groups"), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace kelvo
