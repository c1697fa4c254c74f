#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QImage>

namespace kelvo {

class AppSurface;

// The kit reads its look from the environment of its root: the surface's theme and appearance, the
// application zone and the custom icon images, installed now and again at every new resolution.
void followSurface(AppSurface& surface, std::function<std::optional<QImage>(const std::string& fileName)> iconImage);

}  // namespace kelvo
