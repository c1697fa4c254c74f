/*
 * Pins down the archive's JSON text through SyncArchive::encode and decode, without a store. One
 * sample archive feeds the tests: it is encoded and searched as text, parsed and edited as a JSON
 * tree, and decoded again for comparison. Reading is lenient about key order, unknown keys and
 * null optionals, and strict about missing keys, wrong types and malformed values. How rows relate
 * to each other is not judged at this level.
 */
#include <gtest/gtest.h>

#include "Kelvo/Services/Account/SyncArchive.hpp"
#include "KelvoCore/Support/Json.hpp"
#include "SyncArchiveTestSupport.hpp"

namespace kelvo {
namespace {

using namespace kelvo::testing;

const UUID dayID = uuid("3F2504E0-4F89-41D3-9A0C-0305E82C3301");
const UUID revisionID = uuid("3F2504E0-4F89-41D3-9A0C-0305E82C3302");

// One row of each kind, with bytes whose Base64 holds "/" and optionals present and absent.
SyncArchive sampleArchive() {
    Event event = day(dayID, "Asia/Shanghai");
    // Dates are written as seconds since 2001-01-01, which is 978,307,200 s after 1970, so this
    // one becomes 1,704,067,200 - 978,307,200 = 725,760,000.
    event.setTargetDate(Date::fromSecondsSince1970(1'704'067'200));  // 2024-01-01T00:00:00Z
    SyncArchive archive;
    // Both events share one day id, both revisions share one id, and the second revision names
    // itself as parent. The format has to carry such rows unchanged, so they must not be merged or
    // rejected.
    archive.events.push_back({payloadOf(event), std::string("\xff\xff\xfe", 3)});
    archive.events.push_back({payloadOf(day(dayID)), std::nullopt});
    archive.revisions.push_back({revisionID, dayID, std::nullopt, "", Date(12.25), "{not json", ""});
    archive.revisions.push_back({revisionID, dayID, revisionID, "mac-1", Date(13), "", "A,B"});
    archive.attachments.push_back({EventSyncPayload::imageHash("png"), "png"});
    archive.pin = dayID;
    archive.preferences = {{"themeId", "system"}, {"timeZoneIdentifier", ""}};
    archive.customThemes = std::string("\xfb\xff", 2);
    return archive;
}

void expectSameArchive(const SyncArchive& read, const SyncArchive& written) {
    EXPECT_EQ(read.version, written.version);
    // Sizes are asserted before indexing so the loops stay in range. A failed ASSERT leaves only
    // this helper; the calling test goes on.
    ASSERT_EQ(read.events.size(), written.events.size());
    for (std::size_t index = 0; index < read.events.size(); ++index) {
        EXPECT_EQ(read.events[index].payload, written.events[index].payload);
        EXPECT_EQ(read.events[index].image, written.events[index].image);
    }
    ASSERT_EQ(read.revisions.size(), written.revisions.size());
    for (std::size_t index = 0; index < read.revisions.size(); ++index) {
        const auto& a = read.revisions[index];
        const auto& b = written.revisions[index];
        EXPECT_EQ(std::tie(a.id, a.eventID, a.parent, a.device, a.raw, a.resolved),
                  std::tie(b.id, b.eventID, b.parent, b.device, b.raw, b.resolved));
        EXPECT_EQ(a.date, b.date);
    }
    ASSERT_EQ(read.attachments.size(), written.attachments.size());
    // Compares the first attachment, so both archives need at least one.
    EXPECT_EQ(read.attachments[0].hash, written.attachments[0].hash);
    EXPECT_EQ(read.attachments[0].content, written.attachments[0].content);
    EXPECT_EQ(read.pin, written.pin);
    EXPECT_EQ(read.preferences, written.preferences);
    EXPECT_EQ(read.customThemes, written.customThemes);
}

TEST(SyncArchiveFormat, WritesTheFixedFormsAndReadsThemBack) {
    const SyncArchive archive = sampleArchive();
    const std::string bytes = SyncArchive::encode(archive);

    // Holds only while no plain text in the sample has a space; the one in the raw body is hidden
    // by Base64.
    EXPECT_EQ(bytes.find_first_of(" \n"), std::string::npos) << "compact";
    // FF FF FE splits into the six-bit values 63, 63, 63, 62, which Base64 writes as ///+; the
    // JSON text then has a backslash before each slash.
    EXPECT_NE(bytes.find(R"("image":"\/\/\/+")"), std::string::npos) << "a slash in Base64 is escaped";
    EXPECT_NE(bytes.find(R"("targetDate":725760000)"), std::string::npos) << "a whole date has no fraction";
    EXPECT_NE(bytes.find(R"("date":12.25)"), std::string::npos);
    EXPECT_NE(bytes.find("\"" + dayID.uuidString() + "\""), std::string::npos) << "upper-case UUIDs";
    const json::Value document = json::parse(bytes);
    // An absent optional leaves its key out and is not written as null.
    EXPECT_FALSE(document["events"][1].contains("image"));
    EXPECT_FALSE(document["revisions"][0].contains("parent"));
    EXPECT_EQ(document["revisions"][1]["parent"], revisionID.uuidString());
    EXPECT_EQ(document["revisions"][0]["raw"], "e25vdCBqc29u");
    EXPECT_EQ(document["revisions"][1]["raw"], "") << "no bytes are the empty text";
    // FB FF gives the six-bit values 62, 63 and 60, then one pad sign for the missing third byte.
    // Parsing has already undone the slash escape here.
    EXPECT_EQ(document["customThemes"], "+/8=");
    EXPECT_EQ(document["pin"], dayID.uuidString());

    expectSameArchive(SyncArchive::decode(bytes), archive);
    SyncArchive withoutPin = archive;
    withoutPin.pin.reset();
    withoutPin.customThemes.reset();
    const json::Value bare = json::parse(SyncArchive::encode(withoutPin));
    EXPECT_FALSE(bare.contains("pin"));
    EXPECT_FALSE(bare.contains("customThemes"));
    expectSameArchive(SyncArchive::decode(SyncArchive::encode(withoutPin)), withoutPin);
}

TEST(SyncArchiveFormat, KeyOrderUnknownKeysAndNullOptionalsDoNotChangeWhatIsRead) {
    const SyncArchive archive = sampleArchive();
    json::Value document = json::parse(SyncArchive::encode(archive));
    document["future"] = {{"nested", {1, 2, {{"deep", true}}}}};
    document["events"][0]["extra"] = "x";
    document["events"][0]["payload"]["laterField"] = 5;
    // The encoder leaves this key out, but an explicit null has to read the same.
    document["revisions"][0]["parent"] = nullptr;
    // The core writer sorts keys: "attachments" first, "version" last, unlike the archive's own order.
    expectSameArchive(SyncArchive::decode(json::writeCompact(document)), archive);

    // Decoding accepts a version it does not support; restore() is where version 2 is refused.
    document["version"] = 2;
    document.erase("pin");
    document["customThemes"] = nullptr;
    const SyncArchive later = SyncArchive::decode(json::writeCompact(document));
    EXPECT_EQ(later.version, 2);
    EXPECT_EQ(later.pin, std::nullopt);
    EXPECT_EQ(later.customThemes, std::nullopt);
}

TEST(SyncArchiveFormat, RefusesWhatIsMissingMistypedOrMalformed) {
    const json::Value valid = json::parse(SyncArchive::encode(sampleArchive()));
    using Kind = json::DecodingError::Kind;
    const struct {
        const char* name;
        // Edits a parsed copy in place, so a case differs from a valid archive in one spot.
        std::function<void(json::Value&)> change;
        // A missing required key is keyNotFound, a wrong JSON type is typeMismatch, and text that
        // cannot be read as a UUID or Base64 is dataCorrupted. For instance, cG5n already encodes
        // the three bytes of png, so cG5n= has five characters and one pad sign too many.
        Kind kind;
    } cases[] = {
        {"no preferences", [](json::Value& d) { d.erase("preferences"); }, Kind::keyNotFound},
        {"no version", [](json::Value& d) { d.erase("version"); }, Kind::keyNotFound},
        {"no events", [](json::Value& d) { d.erase("events"); }, Kind::keyNotFound},
        {"no revisions", [](json::Value& d) { d.erase("revisions"); }, Kind::keyNotFound},
        {"no attachments", [](json::Value& d) { d.erase("attachments"); }, Kind::keyNotFound},
        {"events not a list", [](json::Value& d) { d["events"] = json::Value::object(); }, Kind::typeMismatch},
        {"version as text", [](json::Value& d) { d["version"] = "1"; }, Kind::typeMismatch},
        {"preference not text", [](json::Value& d) { d["preferences"]["themeId"] = true; }, Kind::typeMismatch},
        {"row without payload", [](json::Value& d) { d["events"][0].erase("payload"); }, Kind::keyNotFound},
        {"payload without name", [](json::Value& d) { d["events"][0]["payload"].erase("name"); }, Kind::keyNotFound},
        {"bad UUID", [](json::Value& d) { d["revisions"][0]["id"] = "not-a-uuid"; }, Kind::dataCorrupted},
        {"bad pin", [](json::Value& d) { d["pin"] = "nope"; }, Kind::dataCorrupted},
        {"unpadded Base64", [](json::Value& d) { d["attachments"][0]["content"] = "cG5n="; }, Kind::dataCorrupted},
        {"Base64 with a space", [](json::Value& d) { d["customThemes"] = "+/8 "; }, Kind::dataCorrupted},
        {"raw missing", [](json::Value& d) { d["revisions"][1].erase("raw"); }, Kind::keyNotFound},
        {"row not an object", [](json::Value& d) { d["attachments"][0] = 3; }, Kind::typeMismatch},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        json::Value document = valid;
        testCase.change(document);
        try {
            (void)SyncArchive::decode(json::writeCompact(document));
            // Reached only if decoding returned. Exceptions of another type are not caught here
            // and fail the test through the framework.
            ADD_FAILURE() << "read";
        } catch (const json::DecodingError& error) {
            EXPECT_EQ(error.kind(), testCase.kind) << error.what();
        }
    }
    // Whole texts instead of edits: 600 nested arrays under an unknown key, a top-level list, no
    // text at all, trailing characters, a repeated key, and a byte that never occurs in UTF-8.
    // Only the exception type is checked, not its kind.
    const std::string deep = std::string(600, '[') + std::string(600, ']');
    for (const std::string& text : {std::string("{\"version\":1,\"future\":" + deep + "}"), std::string("[]"),
                                    std::string(""), std::string("{\"version\":1} trailing"),
                                    std::string("{\"version\":1,\"version\":1}"), std::string("{\"x\":\"\xff\"}")}) {
        SCOPED_TRACE(text.substr(0, 40));
        EXPECT_THROW((void)SyncArchive::decode(text), json::DecodingError);
    }
}

}  // namespace
}  // namespace kelvo
