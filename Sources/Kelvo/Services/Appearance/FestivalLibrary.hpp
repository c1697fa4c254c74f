#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include <QString>

#include "KelvoCore/Editing/Festival.hpp"

namespace kelvo {

// Where the festival picker gets its rows, read afresh each time it opens.
class FestivalLibrary {
public:
    FestivalLibrary() = delete;

    // The places searched, in order.
    struct Places {
        // The copy the application carries (a resource path, or a plain file).
        QString bundledFile;
        // Asked only when the application carries no copy.
        std::optional<std::filesystem::path> fallbackFile;
    };

    // The compiled-in festivals.json; Resources/festivals.json below the working directory as
    // fallback only in a development build (KELVO_DEVELOPMENT_RESOURCES), so that the folder a
    // release build is launched from cannot choose its content.
    static Places applicationPlaces();

    // The bundled file when it is there, whatever it holds; else the fallback. Any failure gives
    // the empty library.
    static std::vector<Festival> load(const Places& places = applicationPlaces());
};

}  // namespace kelvo
