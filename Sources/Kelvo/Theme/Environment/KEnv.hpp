#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QImage>
#include <QPointer>
#include <QSizeF>

#include "Kelvo/Theme/Overlays/KOverlayStore.hpp"

#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/Themes/ThemeTokens.hpp"

class QWidget;

namespace kelvo {

// What the kit's controls read from their window: installed on a window root and found by walking up
// the parents, so a control reparented into another window follows that window's look.
struct KEnv {
    ThemeTokens theme = ThemeTokens::fallback();
    bool dark = false;
    bool reduceMotion = false;
    // Read at every use: the application zone follows its setting without a reinstall.
    std::function<TimeZone()> timeZone = [] { return TimeZone::system(); };
    // A custom icon's image by file name; none when missing or unreadable.
    std::function<std::optional<QImage>(const std::string& fileName)> iconImage =
        [](const std::string&) { return std::optional<QImage>(); };

    // The overlay stack of the host above; none outside a host.
    QPointer<KOverlayStore> overlayStore;
    // Inside an overlay's content: that overlay, the room its panel may take and how to close it.
    std::optional<UUID> overlayID;
    QSizeF overlayAvailableSize{1000, 1000};
    std::function<void()> dismiss = [] {};

    // Sets the root's value. A change of theme, appearance or motion repaints every descendant once
    // (and lets it size itself anew); the same look again repaints nothing.
    static void install(QWidget* root, KEnv env);
    // A root whose value is its parent's with `adjust` applied, kept so whenever a root above changes.
    static void derive(QWidget* root, std::function<void(KEnv&)> adjust);
    // The value of the nearest root above `widget` (itself included), else the outside default.
    static const KEnv& of(const QWidget* widget);
    // The value outside any root.
    static const KEnv& outside();
};

}  // namespace kelvo
