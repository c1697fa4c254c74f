#pragma once

#include <memory>
#include <string>

#include "KelvoIconLibrary/TemplateImage.hpp"

namespace kelvo {

// Our own drawings of the interface symbols ("leaf", "calendar.badge.clock", …), in the line style of
// the icon glyphs, shipped as a Qt resource (symbols/<name>.svg) and tinted when drawn.
class SymbolLibrary {
public:
    SymbolLibrary() = delete;

    // The symbol as a 24 × 24 point template image; no image for a name without a drawing. Loaded
    // images are kept for the life of the process. Safe to call from any thread.
    static std::shared_ptr<const TemplateImage> image(const std::string& name);
};

}  // namespace kelvo
