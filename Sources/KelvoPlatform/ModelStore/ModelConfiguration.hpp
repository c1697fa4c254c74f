#pragma once

#include <filesystem>
#include <optional>

namespace kelvo {

// Where a container keeps its store.
struct ModelConfiguration {
    // The store file; none keeps the store in memory only.
    std::optional<std::filesystem::path> url;
    // A missing file is refused instead of created (a recovery store that has gone missing must not
    // come back empty).
    bool mustExist = false;

    static ModelConfiguration inMemory() { return {}; }
    static ModelConfiguration file(std::filesystem::path path, bool mustExist = false) {
        return {std::move(path), mustExist};
    }
};

}  // namespace kelvo
