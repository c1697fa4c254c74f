/*
 * Copies a single small file or the regular files of one folder to a place where nothing exists
 * yet, and leaves the source untouched. An existing target ends the call quietly, so repeating it
 * is harmless.
 */
#include "Kelvo/Services/Account/LegacyItemCopy.hpp"

#include <cstddef>
#include <system_error>

#include "Kelvo/Services/Store/IconFiles.hpp"
#include "KelvoFiles/AtomicFile.hpp"
#include "KelvoFiles/PrivateFolders.hpp"
#include "KelvoFiles/RegularFile.hpp"

namespace kelvo {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t smallFileLimit = 64 * 1024;

// Does not follow links, so a link to a file is not taken for a regular file.
fs::file_type typeOf(const fs::path& path) {
    std::error_code ignored;
    return fs::symlink_status(path, ignored).type();
}

// A dangling link counts as present and is not replaced.
bool isPresent(const fs::path& path) {
    const fs::file_type type = typeOf(path);
    return type != fs::file_type::not_found && type != fs::file_type::none;
}

void fail(const char* what, const fs::path& path, std::error_code error) {
    throw fs::filesystem_error(what, path, error);
}

// Copies one regular file; false when it is over `limit` and was left behind.
bool copyRegularFile(const fs::path& source, const fs::path& target, std::size_t limit) {
    const RegularFile::Contents contents = RegularFile::read(source, limit);
    if (contents.error == RegularFileError::tooLarge) return false;
    if (contents.error) fail("cannot read", source, contents.error);
    if (const std::error_code error = AtomicFile::write(target, contents.bytes)) fail("cannot write", target, error);
    return true;
}

}  // namespace

void LegacyItemCopy::file(const fs::path& source, const fs::path& target) {
    if (typeOf(source) != fs::file_type::regular || isPresent(target)) return;
    copyRegularFile(source, target, smallFileLimit);
}

void LegacyItemCopy::folder(const fs::path& source, const fs::path& target) {
    if (typeOf(source) != fs::file_type::directory || isPresent(target)) return;
    // Named after the target, so it is ours to clear when an earlier copy broke off.
    const fs::path staging = fs::path(target).concat(".copying");
    std::error_code error;
    // Leftovers of a broken-off copy must go first, or they would be moved into the target with
    // the new files.
    fs::remove_all(staging, error);
    if (error) fail("cannot clear", staging, error);
    if ((error = PrivateFolders::create(staging))) fail("cannot create", staging, error);
    for (const fs::directory_entry& entry : fs::directory_iterator(source)) {
        // Subfolders and links are left out.
        if (entry.symlink_status().type() != fs::file_type::regular) continue;
        // A file over the limit is skipped and the rest still copied; a read or write error throws
        // before the target exists.
        copyRegularFile(entry.path(), staging / entry.path().filename(), IconFiles::readLimit);
    }
    // The rename comes last, so the target appears only with its complete contents.
    fs::rename(staging, target);
}

}  // namespace kelvo
