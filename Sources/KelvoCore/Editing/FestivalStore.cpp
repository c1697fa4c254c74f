/*
 * Turns the library file into festivals: loading reads at most the permitted size and hands the
 * bytes to the decoder, which also serves bytes from elsewhere.
 */
#include "KelvoCore/Editing/FestivalStore.hpp"

#include <optional>
#include <string>

#include "KelvoCore/Support/BoundedFile.hpp"

namespace kelvo {

std::vector<Festival> FestivalStore::load(const std::filesystem::path& file) {
    const std::optional<std::string> bytes = readBoundedFile(file, maximumFileSize);
    if (!bytes) return {};
    return decode(*bytes);
}

std::vector<Festival> FestivalStore::decode(std::string_view bytes) {
    try {
        const json::Value document = json::parse(bytes);
        if (!document.is_array()) return {};
        std::vector<Festival> festivals;
        festivals.reserve(document.size());
        for (std::size_t index = 0; index < document.size(); ++index) {
            // The third row gets the path "[2]". If a row throws, the rows already decoded are
            // dropped with the local vector.
            festivals.push_back(Festival::fromJson(document[index], "[" + std::to_string(index) + "]"));
        }
        return festivals;
    } catch (const json::DecodingError&) {
        return {};
    }
}

}  // namespace kelvo
