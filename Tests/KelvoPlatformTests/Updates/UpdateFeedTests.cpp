/*
 * Pins down how the update feed orders build numbers, resolves archive addresses and turns away
 * malformed items. The ordering cases call compareBuilds directly, while the others hand parse a
 * small JSON text together with the address the feed came from. An item that breaks a rule makes
 * parse throw json::DecodingError.
 */
#include <gtest/gtest.h>

#include "KelvoCore/Support/Json.hpp"
#include "KelvoPlatform/Updates/UpdateFeed.hpp"

namespace kelvo {
namespace {

TEST(UpdateFeed, OrdersBuildsAsDottedNumbers) {
    struct Case {
        const char* left;
        const char* right;
        std::optional<int> order;
    };
    // Parts compare as numbers, so 1.10 is above 1.9, and a missing part counts as 0, so 1.2
    // equals 1.2.0. A letter, an empty part or a sign gives nullopt instead of an order.
    const Case cases[] = {{"1.10", "1.9", 1},     {"2", "10", -1},     {"1.2", "1.2.0", 0},
                          {"1.2.1", "1.2", 1},    {"01.2", "1.2", 0},  {"1.a", "1", std::nullopt},
                          {"1..2", "1", std::nullopt}, {"", "1", std::nullopt}, {"-1", "1", std::nullopt}};
    for (const Case& c : cases) {
        EXPECT_EQ(UpdateFeed::compareBuilds(QString::fromLatin1(c.left), QString::fromLatin1(c.right)), c.order)
            << c.left << " vs " << c.right;
    }
}

TEST(UpdateFeed, ResolvesArchiveAddressesAgainstTheFeed) {
    const auto items = UpdateFeed::parse(
        R"({"items":[{"version":"1.2","build":"2","url":"kelvo-2.tar.gz","length":10,)"
        R"("ed25519":"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=="}]})",
        QUrl(QStringLiteral("https://example.org/kelvo/feed.json")));

    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].archiveURL, QUrl(QStringLiteral("https://example.org/kelvo/kelvo-2.tar.gz")));
    EXPECT_EQ(items[0].signature.size(), 64);
}

TEST(UpdateFeed, RefusesItemsItCannotTrust) {
    // The third row falls on its signature alone: AAAA decodes to three bytes, not 64.
    const char* items[] = {
        R"({"version":"1.2","build":"two","url":"a","length":10,"ed25519":"AAAA"})",
        R"({"version":"1.2","build":"2","url":"a","length":0,"ed25519":"AAAA"})",
        R"({"version":"1.2","build":"2","url":"a","length":10,"ed25519":"AAAA"})",
        R"({"version":"1.2","build":"2","url":"a","length":"10","ed25519":"AAAA"})",
    };
    for (const char* item : items) {
        EXPECT_THROW(UpdateFeed::parse(std::string(R"({"items":[)") + item + "]}", QUrl(QStringLiteral("https://example.org/"))),
                     json::DecodingError)
            << item;
    }
}

}  // namespace
}  // namespace kelvo
