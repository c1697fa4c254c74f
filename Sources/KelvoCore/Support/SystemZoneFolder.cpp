/*
 * Turns a zone identifier into the bytes of its compiled zone file. `read` checks the identifier's
 * spelling before it touches the disk, then resolves the folder and the file to link-free paths,
 * compares the two, and only then reads under the size limit. Errors in resolving either path give
 * an absent result, not an exception.
 */
#include "KelvoCore/Support/SystemZoneFolder.hpp"

#include <cstdlib>
#include <system_error>

#include "KelvoCore/Support/BoundedFile.hpp"

namespace kelvo {
namespace {

constexpr std::size_t longestIdentifier = 255;

bool isNameCharacter(char character) {
    return (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z') ||
           (character >= '0' && character <= '9') || character == '_' || character == '+' || character == '-';
}

}  // namespace

std::filesystem::path SystemZoneFolder::path() {
    const char* folder = std::getenv("TZDIR");
    // A variable set to the empty string counts as unset.
    return folder && *folder ? std::filesystem::path(folder) : std::filesystem::path("/usr/share/zoneinfo");
}

bool SystemZoneFolder::isZoneIdentifier(std::string_view identifier) {
    if (identifier.empty() || identifier.size() > longestIdentifier) return false;
    bool nameStarted = false;
    for (const char character : identifier) {
        if (character == '/') {
            // A slash needs a name before it, which refuses "/etc" and "a//b"; a trailing one, as
            // in "Europe/", fails at the final return.
            if (!nameStarted) return false;
            nameStarted = false;
        } else if (isNameCharacter(character)) {
            nameStarted = true;
        } else {
            return false;
        }
    }
    return nameStarted;
}

std::optional<std::string> SystemZoneFolder::read(std::string_view identifier) {
    if (!isZoneIdentifier(identifier)) return std::nullopt;
    std::error_code error;
    // The folder may itself be reached by a link, so it is resolved too: the comparison below is
    // by path text alone.
    const std::filesystem::path folder = std::filesystem::canonical(path(), error);
    if (error) return std::nullopt;
    const std::filesystem::path file = std::filesystem::canonical(folder / identifier, error);
    if (error) return std::nullopt;
    // The database names one zone twice by a link inside the folder; a link out of it is no zone
    // of the database (Debian's "localtime" leads to /etc/localtime).
    const std::filesystem::path inside = file.lexically_relative(folder);
    if (inside.empty() || *inside.begin() == "..") return std::nullopt;
    return readBoundedFile(file, maximumFileSize);
}

}  // namespace kelvo
