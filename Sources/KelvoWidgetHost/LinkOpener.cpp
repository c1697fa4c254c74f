/*
 * Parses a link strictly, checks its scheme against two names and passes it to the function given
 * at construction; a rejected link never reaches that function.
 */
#include "LinkOpener.hpp"

#include <utility>

#include <QDesktopServices>

namespace kelvo {

LinkOpener::Open LinkOpener::desktop() {
    return [](const QUrl& url) { QDesktopServices::openUrl(url); };
}

LinkOpener::LinkOpener(Open open) : open_(std::move(open)) {}

bool LinkOpener::isAllowed(const QUrl& url) {
    return url.isValid() && (url.scheme() == QLatin1String("kelvo") || url.scheme() == QLatin1String("kelvo-preview"));
}

bool LinkOpener::open(const QString& link) const {
    const QUrl url(link, QUrl::StrictMode);
    if (!isAllowed(url)) return false;
    open_(url);
    return true;
}

}  // namespace kelvo
