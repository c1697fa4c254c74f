#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include <QString>
#include <QUrl>

#include "KelvoPlatform/Updates/UpdateItem.hpp"

namespace kelvo {

// The feed document: {"items": [{"version", "build", "url", "length", "ed25519"}, …]}. Archive
// addresses may be relative to the feed's own.
class UpdateFeed {
public:
    // A feed is a short list; anything larger is not ours.
    static constexpr qint64 maximumBytes = 256 * 1024;

    // Throws json::DecodingError for a document of another shape, a build that is not dotted
    // numbers, a length below 1 or a signature that is not 64 bytes of Base64.
    static std::vector<UpdateItem> parse(std::string_view text, const QUrl& feedURL);

    // The highest build strictly above `runningBuild`; never an equal or older one.
    static std::optional<UpdateItem> newest(const std::vector<UpdateItem>& items, const QString& runningBuild);

    // Dotted numeric order, missing parts reading as 0 ("1.2" == "1.2.0"); absent when either is
    // not dotted numbers.
    static std::optional<int> compareBuilds(const QString& left, const QString& right);
};

}  // namespace kelvo
