#include "KelvoWidgetSupport/WidgetArchiveStore.hpp"

#include <system_error>

#include "KelvoCore/Support/FileError.hpp"
#include "KelvoFiles/AtomicFile.hpp"
#include "KelvoFiles/HomeFolders.hpp"
#include "KelvoFiles/OwnerOnlyAccess.hpp"
#include "KelvoFiles/PrivateFolders.hpp"
#include "KelvoFiles/RegularFile.hpp"

namespace kelvo {
namespace {

// The app-group container rule, $XDG_DATA_HOME/kelvo-app-groups/<group>/ (mode 0700), is also
// KelvoPlatform's AppPaths::appGroupContainer, which the widgets may not link: both must agree,
// name check included.

bool isPlainName(std::string_view name) {
    const auto plain = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    };
    if (name.empty() || !plain(name.front())) return false;
    for (char c : name) {
        if (!plain(c) && c != '.' && c != '_' && c != '-') return false;
    }
    return true;
}

// A FIFO or a device is a file that cannot be read: FileError has no kind of its own for it.
FileError readingError(std::error_code error) {
    if (error == RegularFileError::tooLarge) return FileError(FileError::Kind::tooLarge);
    if (error == RegularFileError::notRegularFile) return FileError(FileError::Kind::readFailed);
    return FileError::reading(error);
}

}  // namespace

bool WidgetArchiveStore::isPreview(const std::optional<std::string>& bundleIdentifier) {
    return bundleIdentifier && bundleIdentifier->find(".preview") != std::string::npos;
}

std::filesystem::path WidgetArchiveStore::directory(const std::optional<std::string>& appGroupIdentifier) {
    if (!appGroupIdentifier || !isPlainName(*appGroupIdentifier)) throw FileError(FileError::Kind::noReadPermission);
    const std::filesystem::path container = HomeFolders::dataHome() / "kelvo-app-groups" / *appGroupIdentifier;
    if (PrivateFolders::create(container)) throw FileError(FileError::Kind::noReadPermission);
    // Older versions made these folders open to others; they are closed at the next use.
    std::filesystem::path folder = container;
    for (const char* inner : {"Library", "Application Support", "Widgets"}) {
        folder /= inner;
        (void)restrictToOwner(folder);
    }
    return folder;
}

WidgetArchive WidgetArchiveStore::read(const std::filesystem::path& folder) {
    const auto [bytes, error] = RegularFile::read(folder / filename, sizeLimit);
    if (error) throw readingError(error);
    return WidgetArchive::decode(bytes);
}

void WidgetArchiveStore::write(const WidgetArchive& archive, const std::filesystem::path& folder) {
    if (const std::error_code error = PrivateFolders::create(folder)) throw FileError::writing(error);

    std::string bytes;
    try {
        bytes = json::writeCompact(archive.toJson());
    } catch (const json::EncodingError&) {  // a number or a text that JSON cannot hold
        throw FileError(FileError::Kind::corrupt);
    }
    if (bytes.size() > sizeLimit) throw FileError(FileError::Kind::outOfSpace);
    // Whatever the widgets would refuse is refused here, so that a failure is never reported as
    // success and the last good archive stays in place.
    try {
        WidgetArchive::decode(bytes);
    } catch (const json::DecodingError&) {
        throw FileError(FileError::Kind::corrupt);
    } catch (const FileError&) {
        throw FileError(FileError::Kind::corrupt);
    }
    if (const std::error_code error = AtomicFile::write(folder / filename, bytes)) throw FileError::writing(error);
}

}  // namespace kelvo
