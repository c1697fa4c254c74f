/*
 * Creates the shared appearance once, on the session bus, and never deletes it; changed() goes out
 * after the new value is stored, so slots read the new one.
 */
#include "KelvoPlatform/Appearance/SystemAppearance.hpp"

#include "KelvoPlatform/Appearance/PortalSystemAppearance.hpp"

namespace kelvo {

SystemAppearance& SystemAppearance::shared() {
    static SystemAppearance* const appearance = new PortalSystemAppearance(QDBusConnection::sessionBus());
    return *appearance;
}

void SystemAppearance::setDark(bool dark) {
    if (dark == dark_) return;
    dark_ = dark;
    emit changed();
}

}  // namespace kelvo
