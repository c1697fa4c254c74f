/*
 * Gives the surface a theme environment built from its current resolution, and builds a fresh one
 * after each change of it.
 */
#include "Kelvo/Views/SurfaceEnvironment.hpp"

#include "Kelvo/Services/AppSurface.hpp"
#include "Kelvo/Services/AppTimeZone.hpp"
#include "Kelvo/Theme/KEnv.hpp"

namespace kelvo {

void followSurface(AppSurface& surface, std::function<std::optional<QImage>(const std::string& fileName)> iconImage) {
    const auto install = [&surface, iconImage = std::move(iconImage)] {
        KEnv env;
        env.theme = surface.resolution().theme;
        env.dark = surface.resolution().isDark();
        // A function rather than a value, so each call looks the zone up anew.
        env.timeZone = [] { return AppTimeZone::current(); };
        env.iconImage = iconImage;
        KEnv::install(&surface, std::move(env));
    };
    // The signal reports later changes only.
    install();
    QObject::connect(&surface, &AppSurface::resolutionChanged, &surface, install);
}

}  // namespace kelvo
