#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kelvo {

// The cloud database a store is mirrored to: a container and its environment ("Production" or
// "Development").
struct CloudDatabase {
    std::string containerID;
    std::string environment;

    bool operator==(const CloudDatabase&) const = default;
};

// Where a container keeps its store.
struct ModelConfiguration {
    // The store file; none keeps the store in memory only.
    std::optional<std::filesystem::path> url;
    // A missing file is refused instead of created (a recovery store that has gone missing must not
    // come back empty).
    bool mustExist = false;
    // Carried for the mirror that attaches to the container; none keeps the store on this computer.
    std::optional<CloudDatabase> cloudDatabase;

    static ModelConfiguration inMemory() { return {}; }
    static ModelConfiguration file(std::filesystem::path path, bool mustExist = false) {
        return {std::move(path), mustExist, std::nullopt};
    }
};

}  // namespace kelvo
