#include <algorithm>
#include <filesystem>
#include <string>

#include <sys/stat.h>

#include "FuzzFiles.hpp"
#include "FuzzInput.hpp"
#include "KelvoPlatform/Updates/ArchiveUnpacker.hpp"

namespace {

namespace fs = std::filesystem;

// Caps small enough that a run stays quick, so a bomb meets them at once.
constexpr kelvo::UnpackLimits limits{.maximumBytes = 1 << 20, .maximumEntries = 256};

// Whether the path, with every link on the way resolved, is the root or below it; links that lead
// round in a circle reach nothing.
bool staysBelow(const fs::path& path, const fs::path& root) {
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(path, error);
    if (error) return error == std::errc::too_many_symbolic_link_levels;
    return std::mismatch(root.begin(), root.end(), resolved.begin(), resolved.end()).first == root.end();
}

// What an unpacking left: links that resolve inside the root, regular files and folders without
// set-id bits, no more bytes than the cap.
void checkUnpacked(const fs::path& root) {
    std::uintmax_t bytes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        struct stat status {};
        if (::lstat(entry.path().c_str(), &status) != 0) __builtin_trap();
        if ((status.st_mode & (S_ISUID | S_ISGID)) != 0) __builtin_trap();
        if (S_ISLNK(status.st_mode)) {
            if (!staysBelow(entry.path(), root)) __builtin_trap();
        } else if (S_ISREG(status.st_mode)) {
            bytes += static_cast<std::uintmax_t>(status.st_size);
        } else if (!S_ISDIR(status.st_mode)) {
            __builtin_trap();
        }
    }
    if (bytes > static_cast<std::uintmax_t>(limits.maximumBytes)) __builtin_trap();
}

}  // namespace

// An update's archive, signed by whoever holds the key: unpacked into a root made for this run
// and removed after it. Nothing may land outside the root, and a refused archive leaves nothing.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path run = makeFuzzFolder();
    const fs::path archive = run / "update.tar.gz";
    const fs::path root = fs::canonical(run) / "unpacked";
    writeFuzzFile(archive, fuzzInput(data, size));
    const auto failure = kelvo::ArchiveUnpacker::unpack(archive, root, limits);
    if (!failure) {
        checkUnpacked(root);
    } else if (fs::exists(fs::symlink_status(root))) {
        __builtin_trap();
    }
    // Only the archive and the root may be in the run's folder.
    for (const auto& entry : fs::directory_iterator(run)) {
        if (entry.path() != archive && entry.path().filename() != "unpacked") __builtin_trap();
    }
    std::error_code ignored;
    fs::remove_all(run, ignored);
    return 0;
}
