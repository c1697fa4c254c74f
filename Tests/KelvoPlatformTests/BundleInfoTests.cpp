/*
 * Reads the two flavours' lists from the source tree, and small lists written inline, to check
 * which entries exist and which kind each is read as. The typed readers answer nullopt for a
 * missing entry and for one of another kind, whereas contains() looks at the key alone. The
 * running test program's own list is compared with the preview's.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "KelvoPlatform/BundleInfo.hpp"
#include "ScopedEnvironment.hpp"

namespace kelvo {
namespace {

// KELVO_SOURCE_DIR is a macro set by the build. A file that cannot be opened yields an empty
// string, which then goes to fromJson.
BundleInfo sourceInfo(const std::string& flavour) {
    std::ifstream stream(std::string(KELVO_SOURCE_DIR) + "/Resources/Info." + flavour + ".json", std::ios::binary);
    return BundleInfo::fromJson(std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>()));
}

// The program's own flavour is checked on the installed program itself (CommandLineProcessTests):
// a test program is always a test run, whatever its environment holds.
TEST(BundleInfoTests, ATestProgramCarriesThePreviewsListWhateverItsEnvironment) {
    for (const std::optional<std::string>& value : {std::optional<std::string>(), std::optional<std::string>("0"),
                                                    std::optional<std::string>("1")}) {
        ScopedEnvironment variable("KELVO_TEST_RUN", value);
        EXPECT_EQ(BundleInfo::main().bundleIdentifier(), "com.kelvo.preview");
        EXPECT_EQ(BundleInfo::main().string("KelvoWidgetAppGroup"), sourceInfo("preview").string("KelvoWidgetAppGroup"));
    }
}

TEST(BundleInfoTests, BothFlavoursHoldEveryEntryWithTheKindItIsReadAs) {
    const BundleInfo release = sourceInfo("release");
    const BundleInfo preview = sourceInfo("preview");
    EXPECT_EQ(release.bundleIdentifier(), "com.kelvo.app");
    EXPECT_EQ(preview.bundleIdentifier(), "com.kelvo.preview");
    EXPECT_EQ(release.string("KelvoICloudEnvironment"), "Production");
    for (const BundleInfo* info : {&release, &preview}) {
        for (const char* text : {"KelvoICloudContainer", "KelvoICloudEnvironment", "KelvoWidgetAppGroup", "KelvoUpdateFeedURL",
                                 "KelvoUpdatePublicKey", "CFBundleShortVersionString", "CFBundleVersion"}) {
            EXPECT_TRUE(info->string(text).has_value()) << text;
        }
        // Presence is not enough for these two, as they must hold text. An empty update feed or
        // key would still pass this test.
        EXPECT_FALSE(info->string("KelvoICloudContainer")->empty());
        EXPECT_FALSE(info->string("KelvoWidgetAppGroup")->empty());
        for (const char* flag : {"KelvoRemoteNotificationsEnabled", "KelvoUpdatesEnabled"}) {
            EXPECT_TRUE(info->boolean(flag).has_value()) << flag;
        }
    }
    // The two flavours share no container, group or identity.
    for (const char* key : {"CFBundleIdentifier", "KelvoICloudContainer", "KelvoWidgetAppGroup"}) {
        // Optionals are compared here, so a key missing from both lists counts as equal and fails
        // too.
        EXPECT_NE(release.string(key), preview.string(key)) << key;
    }
}

TEST(BundleInfoTests, AnEntryOfAnotherKindReadsAsAbsent) {
    const BundleInfo info = BundleInfo::fromJson(R"({"KelvoUpdatesEnabled": "true", "KelvoICloudContainer": 1, "Flag": false})");
    // The quoted "true" is text and is not converted, so the same entry reads as a string on the
    // next line.
    EXPECT_EQ(info.boolean("KelvoUpdatesEnabled"), std::nullopt);
    EXPECT_EQ(info.string("KelvoUpdatesEnabled"), "true");
    EXPECT_EQ(info.string("KelvoICloudContainer"), std::nullopt);
    // An optional equals false only when it holds false, so an absent flag would fail here.
    EXPECT_EQ(info.boolean("Flag"), false);
    EXPECT_EQ(info.bundleIdentifier(), std::nullopt);
    EXPECT_THROW(BundleInfo::fromJson("[]"), json::DecodingError);
}

TEST(BundleInfoTests, AnEntryOfAnyKindIsPresent) {
    const BundleInfo info = BundleInfo::fromJson(R"({"Number": 1, "Empty": "", "Nothing": null})");
    // Even null counts as present, because the key is there.
    for (const char* key : {"Number", "Empty", "Nothing"}) EXPECT_TRUE(info.contains(key)) << key;
    EXPECT_FALSE(info.contains("KelvoWidgetAppGroup"));
}

}  // namespace
}  // namespace kelvo
