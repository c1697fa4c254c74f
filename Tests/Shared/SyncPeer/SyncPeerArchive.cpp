#include "SyncPeer.hpp"

#include "Kelvo/Services/Account/SyncArchive.hpp"
#include "Kelvo/Services/Shell/AppRuntime.hpp"
#include "Kelvo/Services/Sync/PinStore.hpp"
#include "KelvoCore/Themes/CustomThemeLibrary.hpp"
#include "KelvoPlatform/UserDefaults.hpp"

namespace kelvo {

// {"cmd":"writeArchive","to":<folder>,"now":<seconds since 2001>} writes the peer's store as an
// archive; {"cmd":"moveLegacyStore","from":<store file>,"to":<new store file>} moves a closed store.
// Both use an in-memory pin store, registered defaults and an empty theme library.
json::Value SyncPeer::archiveCommand(const json::Value& command) {
    PinStore pins(std::nullopt, {});
    UserDefaults defaults;
    AppRuntime::registerDefaults(defaults);
    const SyncArchive::Environment environment{pins,
                                               [&pins] { return pins.pinnedID(); },
                                               defaults,
                                               [] { return CustomThemeLibrary().encoded(); },
                                               [] { return Date(800'000'000); },
                                               TimeZone::utc(),
                                               TimeZone::utc()};
    if (command.at("cmd") == "writeArchive") {
        const auto folder = SyncArchive::write(container_->mainContext(), command.at("to").get<std::string>(),
                                               Date(command.at("now").get<double>()), environment);
        return {{"folder", folder.string()}};
    }
    SyncArchive::migrateClosedLegacyStore(command.at("from").get<std::string>(), command.at("to").get<std::string>(),
                                          environment);
    return {{"ok", true}};
}

}  // namespace kelvo
