#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "KelvoCore/Support/UUID.hpp"

namespace kelvo {

// The links a widget opens: "<scheme>://event/<UUID>" for a day and "<scheme>://home" for the main
// window, with the scheme "kelvo", or "kelvo-preview" in the preview build. Both sides build and
// read them here so they cannot drift apart.
class WidgetDeepLink {
public:
    WidgetDeepLink() = delete;

    static std::string url(const std::optional<UUID>& eventID, bool preview);

    // The day a link names, or none. Links are outside input: only the exact day-link form of the
    // expected scheme is accepted, with the id in either case and nothing else (no user, port,
    // query or fragment, even an empty one; no further path segment, no percent-escapes).
    static std::optional<UUID> eventID(std::string_view url, bool preview);

    static std::string_view scheme(bool preview);
};

}  // namespace kelvo
