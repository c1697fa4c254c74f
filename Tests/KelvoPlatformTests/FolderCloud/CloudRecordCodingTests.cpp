/*
 * Encodes model rows to the JSON fields that travel through the cloud folder and decodes them
 * again, comparing each stored value. Large bytes leave the JSON: they go into an asset store
 * under their hash, and the field keeps only a reference. Decoding therefore needs the same asset
 * store as encoding. It returns either values in the order of the entity's attributes or nothing
 * at all, so one bad field refuses the whole row.
 */
#include <gtest/gtest.h>

#include "KelvoCore/Support/Digest.hpp"
#include "KelvoPlatform/FolderCloud/CloudRecordCoding.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRevisionEntity.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

TEST(CloudRecordCoding, aRowTravelsWithEveryKindOfValueAndItsBytesAsAnAsset) {
    testing::TemporaryFolder folder;
    const CloudAssetStore assets(ConfinedPath::openRoot(folder.path()) / "assets");
    auto day = ModelObject::make(EventEntity::description());
    day->set(EventEntity::id, UUID::random());
    day->set(EventEntity::name, std::string("中秋"));
    // The fraction .25 is exact in binary, so the comparisons below need no tolerance.
    day->set(EventEntity::targetDate, Date(812'345'678.25));
    day->set(EventEntity::lunarMonth, std::optional<std::int64_t>(8));
    // A stored false must stay distinct from an optional that has no value.
    day->set(EventEntity::isLeapMonth, std::optional<bool>(false));
    day->set(EventEntity::reminderEnabled, true);
    // The length is given because the bytes begin with a zero, where a plain C string would end:
    // zero, 0xff, a space and three letters make 6.
    day->set(EventEntity::iconImageData, std::optional<Blob>(Blob{std::string("\0\xff png", 6)}));

    std::error_code error;
    const json::Value fields = CloudRecordCoding::encode(*day, assets, error);
    ASSERT_FALSE(error);
    EXPECT_EQ(fields["reminderEnabled"], true);
    EXPECT_EQ(fields["targetDate"], 812'345'678.25);
    // Never set, yet present as null: an empty optional is written out, and a key left out is
    // refused when decoding.
    EXPECT_TRUE(fields["lunarDay"].is_null());
    const std::string hash = sha256Hex(std::string("\0\xff png", 6));
    // The asset is named after the SHA-256 of its content, so the reference can be worked out from
    // the bytes alone.
    EXPECT_EQ(fields["iconImageData"], json::Value({{"$asset", hash}}));
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "assets" / hash));

    const auto values = CloudRecordCoding::decode(EventEntity::description(), fields, assets);
    ASSERT_TRUE(values);
    for (std::size_t index = 0; index < values->size(); ++index) {
        EXPECT_EQ((*values)[index], day->storedValue(index)) << EventEntity::description().attributes()[index].name;
    }

    auto revision = ModelObject::make(EventRevisionEntity::description());
    revision->set(EventRevisionEntity::eventID, UUID::random());
    // Empty but not null. This attribute travels inline under "$data", and the empty text must
    // come back as an empty blob.
    revision->set(EventRevisionEntity::payloadData, Blob{});
    const json::Value revisionFields = CloudRecordCoding::encode(*revision, assets, error);
    EXPECT_EQ(revisionFields["payloadData"], json::Value({{"$data", ""}}));
    const auto revisionValues = CloudRecordCoding::decode(EventRevisionEntity::description(), revisionFields, assets);
    ASSERT_TRUE(revisionValues);
    EXPECT_EQ((*revisionValues)[5], StoreValue(Blob{}));
}

TEST(CloudRecordCoding, fieldsOfTheWrongKindOrMissingAssetsAreRefused) {
    testing::TemporaryFolder folder;
    const CloudAssetStore assets(ConfinedPath::openRoot(folder.path()) / "assets");
    std::error_code error;
    // An untouched new row has to decode first; otherwise the refusals below could have another
    // cause than the damage.
    const json::Value good = CloudRecordCoding::encode(*ModelObject::make(EventEntity::description()), assets, error);
    ASSERT_TRUE(CloudRecordCoding::decode(EventEntity::description(), good, assets));
    // Each entry breaks one rule: text that is no UUID, null for a required name, a fraction for a
    // whole number, a number for a boolean. The last three concern the asset: a well-formed hash
    // with no file behind it, a path in place of a hash, and inline bytes where a reference is
    // expected.
    const std::vector<std::pair<std::string, json::Value>> damages{
        {"id", "not a uuid"},
        {"name", nullptr},
        {"reminderHour", 9.5},
        {"reminderEnabled", 1},
        {"iconImageData", {{"$asset", std::string(64, 'a')}}},
        {"iconImageData", {{"$asset", "../../x"}}},
        {"iconImageData", {{"$data", "AAAA"}}},
    };
    for (const auto& [field, value] : damages) {
        // A fresh copy for each entry, so that damages do not add up.
        json::Value damaged = good;
        damaged[field] = value;
        EXPECT_FALSE(CloudRecordCoding::decode(EventEntity::description(), damaged, assets)) << field << " " << value;
    }
    json::Value missing = good;
    missing.erase("note");
    EXPECT_FALSE(CloudRecordCoding::decode(EventEntity::description(), missing, assets));
}

}  // namespace
}  // namespace kelvo
