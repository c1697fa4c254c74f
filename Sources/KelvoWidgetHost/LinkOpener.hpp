#pragma once

#include <functional>

#include <QUrl>

namespace kelvo {

// Hands a widget's link to the desktop. Only the application's own schemes get through: a bundle's
// link is outside input to the host.
class LinkOpener {
public:
    using Open = std::function<void(const QUrl&)>;

    // QDesktopServices.
    static Open desktop();

    explicit LinkOpener(Open open);
    static bool isAllowed(const QUrl& url);
    // Whether the link was handed on.
    bool open(const QString& link) const;

private:
    Open open_;
};

}  // namespace kelvo
