#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "KelvoCore/Support/Json.hpp"

namespace kelvo {

// The application's property list (Info.json). Entries are read with the kind the caller
// expects: an entry of another kind reads as absent, never converted.
class BundleInfo {
public:
    static constexpr std::string_view releaseBundleIdentifier = "com.kelvo.app";
    static constexpr std::string_view previewBundleIdentifier = "com.kelvo.preview";

    // The property list this program carries: that of the flavour it was built as, and the
    // preview's in a test run (see ProcessInfo), so a test run never takes the release identity.
    static const BundleInfo& main();
    // Throws json::DecodingError when the text is not one JSON object.
    static BundleInfo fromJson(std::string_view text);

    std::optional<std::string> bundleIdentifier() const { return string("CFBundleIdentifier"); }
    std::optional<std::string> shortVersion() const { return string("CFBundleShortVersionString"); }
    std::optional<std::string> buildNumber() const { return string("CFBundleVersion"); }

    // The entry when it is a text / a Boolean.
    std::optional<std::string> string(std::string_view key) const;
    std::optional<bool> boolean(std::string_view key) const;
    // Whether the list has the entry at all, of any kind.
    bool contains(std::string_view key) const;

private:
    explicit BundleInfo(json::Value entries) : entries_(std::move(entries)) {}

    json::Value entries_;
};

}  // namespace kelvo
