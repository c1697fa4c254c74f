/*
 * Reads the kept device id and, when the file cannot be read or holds no UUID name, makes and
 * stores another in its place.
 */
#include "KelvoPlatform/FolderCloud/DeviceIdentity.hpp"

#include "KelvoFiles/AtomicFile.hpp"
#include "KelvoFiles/PrivateFolders.hpp"
#include "KelvoFiles/RegularFile.hpp"
#include "KelvoPlatform/FolderCloud/CloudNames.hpp"

namespace kelvo {

std::optional<UUID> DeviceIdentity::load(const FolderCloudConfiguration& configuration) {
    const auto kept = RegularFile::read(configuration.deviceIDFile(), 64);
    if (!kept.error) {
        std::string text = kept.bytes;
        while (!text.empty() && text.back() == '\n') text.pop_back();
        if (CloudNames::isUUIDName(text)) return UUID::parse(text);
    }
    return replace(configuration);
}

std::optional<UUID> DeviceIdentity::replace(const FolderCloudConfiguration& configuration) {
    const UUID made = UUID::random();
    if (PrivateFolders::create(configuration.computerFolder)) return std::nullopt;
    // The id is handed out only once it is on disk, so a caller never writes under an id that was
    // not kept.
    if (AtomicFile::write(configuration.deviceIDFile(), made.uuidString() + "\n")) return std::nullopt;
    return made;
}

}  // namespace kelvo
