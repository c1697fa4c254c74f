#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "KelvoCore/Editing/Festival.hpp"

namespace kelvo {

// Reads the festival library: a JSON array of rows, kept in file order. Nothing is reported: any
// failure, a single bad row included, gives the empty library.
class FestivalStore {
public:
    FestivalStore() = delete;

    // Far above any real library; a larger file is not read at all.
    static constexpr std::uintmax_t maximumFileSize = 1 << 20;

    // Regular files only.
    static std::vector<Festival> load(const std::filesystem::path& file);
    // The library from bytes already in hand, such as the copy the application carries.
    static std::vector<Festival> decode(std::string_view bytes);
};

}  // namespace kelvo
