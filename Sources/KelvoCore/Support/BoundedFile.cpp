#include "KelvoCore/Support/BoundedFile.hpp"

#include <fstream>
#include <system_error>

namespace kelvo {

std::optional<std::string> readBoundedFile(const std::filesystem::path& file, std::uintmax_t limit) {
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

}  // namespace kelvo
