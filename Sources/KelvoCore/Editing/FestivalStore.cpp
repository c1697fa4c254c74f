#include "KelvoCore/Editing/FestivalStore.hpp"

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>

namespace kelvo {
namespace {

// The whole file, or nothing when it is not a regular file, is unreadable or exceeds the limit.
std::optional<std::string> readBounded(const std::filesystem::path& file, std::uintmax_t limit) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
    std::ifstream stream(file, std::ios::binary);
    if (!stream) return std::nullopt;
    std::string bytes;
    // One byte past the limit tells a file that grew after the check from one that fits.
    bytes.resize(static_cast<std::size_t>(limit) + 1);
    stream.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (stream.bad()) return std::nullopt;
    const auto count = static_cast<std::uintmax_t>(stream.gcount());
    if (count > limit) return std::nullopt;
    bytes.resize(static_cast<std::size_t>(count));
    return bytes;
}

}  // namespace

std::vector<Festival> FestivalStore::load(const std::filesystem::path& file) {
    const std::optional<std::string> bytes = readBounded(file, maximumFileSize);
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
            festivals.push_back(Festival::fromJson(document[index], "[" + std::to_string(index) + "]"));
        }
        return festivals;
    } catch (const json::DecodingError&) {
        return {};
    }
}

}  // namespace kelvo
