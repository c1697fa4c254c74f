#include "KelvoCore/WidgetArchive/WidgetDeepLink.hpp"

namespace kelvo {

std::string_view WidgetDeepLink::scheme(bool preview) {
    return preview ? "kelvo-preview" : "kelvo";
}

std::string WidgetDeepLink::url(const std::optional<UUID>& eventID, bool preview) {
    std::string link(scheme(preview));
    if (eventID) return link + "://event/" + eventID->uuidString();
    return link + "://home";
}

std::optional<UUID> WidgetDeepLink::eventID(std::string_view url, bool preview) {
    // The scheme, then an authority of exactly "event", then the root and one segment that must be
    // a UUID. A UUID's text holds no "/", "?" or "#", so a link that carries a further segment, a
    // query or a fragment cannot match.
    const std::string prefix = std::string(scheme(preview)) + "://event/";
    if (!url.starts_with(prefix)) return std::nullopt;
    return UUID::parse(url.substr(prefix.size()));
}

}  // namespace kelvo
