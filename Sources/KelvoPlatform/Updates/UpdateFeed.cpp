/*
 * Turns feed text into items and picks the one to offer. Parsing is all or nothing: one bad item
 * throws and no list is returned. Build names go through buildParts both when read and when
 * compared, so the two agree on what a valid build is.
 */
#include "KelvoPlatform/Updates/UpdateFeed.hpp"

#include <algorithm>

#include <QStringList>

#include "KelvoCore/Support/Base64.hpp"
#include "KelvoCore/Support/Json.hpp"

namespace kelvo {
namespace {

// Splits a build into its numbers, or returns nothing if any part is malformed: "1.20.3" gives 1,
// 20, 3, while "1..2", "1.2b" and an empty text are refused.
std::optional<std::vector<qulonglong>> buildParts(const QString& build) {
    if (build.isEmpty() || build.size() > 64) return std::nullopt;
    std::vector<qulonglong> parts;
    for (const QString& part : build.split(QLatin1Char('.'))) {
        // Nine digits stay far below the limit of qulonglong, so the conversion cannot overflow.
        if (part.isEmpty() || part.size() > 9) return std::nullopt;
        for (const QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        }
        parts.push_back(part.toULongLong());
    }
    return parts;
}

json::DecodingError corrupt(const std::string& path, const std::string& why) {
    return json::DecodingError(json::DecodingError::Kind::dataCorrupted, path, why);
}

UpdateItem readItem(const json::Value& value, const std::string& path, const QUrl& feedURL) {
    const json::ObjectReader reader(value, path);
    UpdateItem item;
    item.version = QString::fromStdString(reader.string("version"));
    item.build = QString::fromStdString(reader.string("build"));
    if (!buildParts(item.build)) throw corrupt(reader.pathOf("build"), "a build is dotted numbers");
    const QUrl archive(QString::fromStdString(reader.string("url")), QUrl::StrictMode);
    if (!archive.isValid()) throw corrupt(reader.pathOf("url"), "not an address");
    // An absolute address comes out unchanged; a relative one is resolved against the feed's
    // address.
    item.archiveURL = feedURL.resolved(archive);
    item.length = reader.integer<qint64>("length");
    if (item.length < 1) throw corrupt(reader.pathOf("length"), "an archive has bytes");
    const std::optional<std::string> signature = base64Decode(reader.string("ed25519"));
    // Only the size is checked here; whether the signature matches the archive is not decided in
    // this parser.
    if (!signature || signature->size() != 64) throw corrupt(reader.pathOf("ed25519"), "a signature is 64 bytes");
    item.signature = QByteArray(signature->data(), static_cast<qsizetype>(signature->size()));
    return item;
}

}  // namespace

std::vector<UpdateItem> UpdateFeed::parse(std::string_view text, const QUrl& feedURL) {
    static const json::Shape shape = json::Shape::object(
        {{"items", json::Shape::array(json::Shape::scalars({"version", "build", "url", "length", "ed25519"}))}});
    const json::Value document = json::parse(text, shape, static_cast<std::size_t>(maximumBytes) * 4);
    const json::ObjectReader reader(document);
    const json::Value& items = reader.array("items");
    std::vector<UpdateItem> result;
    for (std::size_t index = 0; index < items.size(); ++index) {
        // The index goes into the path so that an error names the item at fault, as in items[2].
        result.push_back(readItem(items[index], reader.pathOf("items") + "[" + std::to_string(index) + "]", feedURL));
    }
    return result;
}

std::optional<UpdateItem> UpdateFeed::newest(const std::vector<UpdateItem>& items, const QString& runningBuild) {
    std::optional<UpdateItem> best;
    for (const UpdateItem& item : items) {
        const std::optional<int> aboveRunning = compareBuilds(item.build, runningBuild);
        // An unreadable running build compares as absent, so nothing is offered. With 10 running,
        // items 9, 12 and 11 yield 12.
        if (!aboveRunning || *aboveRunning <= 0) continue;
        // Of two items with equal builds the first in the feed stays, since only a strictly higher
        // one replaces it. Both builds have parsed by now, so the fallback 0 is not reached.
        if (!best || compareBuilds(item.build, best->build).value_or(0) > 0) best = item;
    }
    return best;
}

// Compares number by number from the left, and the first difference decides: "1.10" against "1.9"
// gives 1 because 10 exceeds 9, where a text comparison would say the opposite.
std::optional<int> UpdateFeed::compareBuilds(const QString& left, const QString& right) {
    const auto leftParts = buildParts(left);
    const auto rightParts = buildParts(right);
    if (!leftParts || !rightParts) return std::nullopt;
    const std::size_t count = std::max(leftParts->size(), rightParts->size());
    for (std::size_t index = 0; index < count; ++index) {
        const qulonglong l = index < leftParts->size() ? (*leftParts)[index] : 0;
        const qulonglong r = index < rightParts->size() ? (*rightParts)[index] : 0;
        if (l != r) return l < r ? -1 : 1;
    }
    return 0;
}

}  // namespace kelvo
