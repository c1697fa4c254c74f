#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "KelvoIconLibrary/TemplateImage.hpp"

namespace kelvo {

// The drawings of the preset icons, one glyph per id, shipped in the icon bundle (a Qt resource:
// manifest.json at its top, icons/<id>.svg or icons/<id>.png) and listed in its manifest.
// A preset icon's glyph id is its raw value.
class IconLibrary {
public:
    IconLibrary() = delete;

    // The ids the manifest lists, in its order; empty when the manifest is missing or malformed.
    // Read anew on every call.
    static std::vector<std::string> manifestIDs();

    // The glyph as a 24 × 24 point template image; no image for an id the manifest does not list or
    // whose file is missing or unreadable. Loaded images are kept for the life of the process;
    // failures are not, so a later call tries again. Safe to call from any thread.
    static std::shared_ptr<const TemplateImage> image(const std::string& id);

    // Reads another folder of the same layout for its scope, with an empty cache before and after.
    class ScopedBundleOverride {
    public:
        explicit ScopedBundleOverride(QString root);
        ~ScopedBundleOverride();
        ScopedBundleOverride(const ScopedBundleOverride&) = delete;
        ScopedBundleOverride& operator=(const ScopedBundleOverride&) = delete;

    private:
        QString previous_;
    };

private:
    static std::optional<QString> resourcePath(const std::string& id);
};

}  // namespace kelvo
