/*
 * Keeps each asset in a file named by the SHA-256 of its bytes and recomputes that hash on what it
 * reads, both before put skips a write and before get hands bytes out, so a file's name alone
 * never counts as proof of its content. isAwaited builds on get and sorts the reasons why an asset
 * is not here whole.
 */
#include "KelvoPlatform/FolderCloud/CloudAssetStore.hpp"

#include <cerrno>

#include <sys/stat.h>

#include "KelvoCore/Support/Digest.hpp"
#include "KelvoPlatform/FolderCloud/CloudNames.hpp"

namespace kelvo {

std::string CloudAssetStore::put(const std::string& bytes, std::error_code& error) const {
    const std::string hash = sha256Hex(bytes);
    error = {};
    if (bytes.size() > maxAssetBytes) {
        error = std::make_error_code(std::errc::file_too_large);
        return hash;
    }
    // A damaged or half-arrived file does not match its hash and falls through to be written
    // again; a link ends the call instead.
    const auto existing = (folder_ / hash).read(maxAssetBytes);
    if (!existing.error && sha256Hex(existing.bytes) == hash) return hash;
    if (existing.error == std::errc::too_many_symbolic_link_levels) {
        error = existing.error;
        return hash;
    }
    if ((error = folder_.createFolders())) return hash;
    error = (folder_ / hash).writeAtomically(bytes);
    return hash;
}

std::optional<std::string> CloudAssetStore::get(const std::string& hash) const {
    if (!CloudNames::isAssetHash(hash)) return std::nullopt;
    auto contents = (folder_ / hash).read(maxAssetBytes);
    // A copy still arriving, or damaged, does not count as the asset.
    if (contents.error || sha256Hex(contents.bytes) != hash) return std::nullopt;
    return std::move(contents.bytes);
}

bool CloudAssetStore::isAwaited(const std::string& hash) const {
    // get reads and hashes the whole file, so past this point the asset is known not to be whole
    // here.
    if (!CloudNames::isAssetHash(hash) || get(hash)) return false;
    struct stat status {};
    if (const std::error_code error = (folder_ / hash).status(status)) {
        return error == std::errc::no_such_file_or_directory || error == std::errc::too_many_symbolic_link_levels;
    }
    // A folder under this name, or a file over 16 MiB, is not waited for.
    return S_ISLNK(status.st_mode) ||
           (S_ISREG(status.st_mode) && static_cast<std::uintmax_t>(status.st_size) <= maxAssetBytes);
}

std::optional<std::filesystem::path> CloudAssetStore::linkInPlaceOf(const std::string& hash) const {
    if (!CloudNames::isAssetHash(hash)) return std::nullopt;
    return (folder_ / hash).firstLink();
}

}  // namespace kelvo
