#include "KelvoPlatform/FolderCloud/CloudAssetStore.hpp"

#include <cerrno>

#include <sys/stat.h>

#include "KelvoCore/Support/Digest.hpp"
#include "KelvoFiles/AtomicFile.hpp"
#include "KelvoFiles/PrivateFolders.hpp"
#include "KelvoFiles/RegularFile.hpp"
#include "KelvoPlatform/FolderCloud/CloudNames.hpp"

namespace kelvo {

std::string CloudAssetStore::put(const std::string& bytes, std::error_code& error) const {
    const std::string hash = sha256Hex(bytes);
    error = {};
    if (bytes.size() > maxAssetBytes) {
        error = std::make_error_code(std::errc::file_too_large);
        return hash;
    }
    if (get(hash)) return hash;
    if ((error = PrivateFolders::create(folder_))) return hash;
    error = AtomicFile::write(folder_ / hash, bytes);
    return hash;
}

std::optional<std::string> CloudAssetStore::get(const std::string& hash) const {
    if (!CloudNames::isAssetHash(hash)) return std::nullopt;
    auto contents = RegularFile::read(folder_ / hash, maxAssetBytes);
    // A copy still arriving, or damaged, does not count as the asset.
    if (contents.error || sha256Hex(contents.bytes) != hash) return std::nullopt;
    return std::move(contents.bytes);
}

bool CloudAssetStore::isAwaited(const std::string& hash) const {
    if (!CloudNames::isAssetHash(hash) || get(hash)) return false;
    struct stat status {};
    const std::filesystem::path file = folder_ / hash;
    if (::lstat(file.c_str(), &status) != 0) return errno == ENOENT;
    return S_ISREG(status.st_mode) && static_cast<std::uintmax_t>(status.st_size) <= maxAssetBytes;
}

}  // namespace kelvo
