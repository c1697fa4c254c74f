/*
 * Loads the property list from the resources built into the program and answers typed lookups on
 * it. main() parses the program's own list and the preview's once, on first use, and picks between
 * them on each call. fromJson admits only an object, which the lookups rely on when they search by
 * key.
 */
#include "KelvoPlatform/BundleInfo.hpp"

#include <QFile>

#include "KelvoPlatform/ProcessInfo.hpp"

namespace kelvo {
namespace {

// The compiled-in list, or an empty one (no identifier: the preview's rules apply) should it
// ever fail to read.
BundleInfo compiledIn(std::string_view flavour) {
    // For the flavour "preview" this opens :/kelvo/bundle/preview/Info.json.
    QFile file(QStringLiteral(":/kelvo/bundle/%1/Info.json").arg(QString::fromUtf8(flavour.data(), static_cast<qsizetype>(flavour.size()))));
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        try {
            return BundleInfo::fromJson(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        } catch (const json::DecodingError&) {
        }
    }
    // Reached both when the resource does not open and when its text is refused; every lookup on
    // the empty list then reads as absent.
    return BundleInfo::fromJson("{}");
}

}  // namespace

const BundleInfo& BundleInfo::main() {
    static const BundleInfo own = compiledIn(KELVO_FLAVOUR);
    static const BundleInfo preview = compiledIn("preview");
    return ProcessInfo::isTestRun() ? preview : own;
}

BundleInfo BundleInfo::fromJson(std::string_view text) {
    json::Value entries = json::parse(text);
    if (!entries.is_object()) {
        throw json::DecodingError(json::DecodingError::Kind::typeMismatch, "", "a property list is one object");
    }
    return BundleInfo(std::move(entries));
}

std::optional<std::string> BundleInfo::string(std::string_view key) const {
    const auto found = entries_.find(key);
    // The kind is tested before get, so a number under this key gives nullopt instead of a
    // conversion error.
    if (found == entries_.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

std::optional<bool> BundleInfo::boolean(std::string_view key) const {
    const auto found = entries_.find(key);
    if (found == entries_.end() || !found->is_boolean()) return std::nullopt;
    return found->get<bool>();
}

bool BundleInfo::contains(std::string_view key) const { return entries_.find(key) != entries_.end(); }

}  // namespace kelvo
