#pragma once

#include <filesystem>
#include <functional>

#include "KelvoPlatform/Desktop/LoginItemService.hpp"

namespace kelvo {

// Launch at login through an XDG autostart entry, <autostart folder>/<bundle id>.desktop, that
// starts `program` with --background. Present and not hidden is enabled; an entry whose program is
// gone is notFound. The desktop never asks for approval.
class XdgAutostartService : public LoginItemService {
public:
    // Opens a folder in the file manager.
    using FolderOpener = std::function<void(const std::filesystem::path&)>;

    XdgAutostartService(std::filesystem::path autostartFolder, std::string bundleIdentifier,
                        std::filesystem::path program, FolderOpener openFolder);

    // $XDG_CONFIG_HOME/autostart.
    static std::filesystem::path standardFolder();

    std::filesystem::path entryFile() const;

    LoginItemStatus status() const override;
    Failure registerItem() override;
    void unregisterItem(std::function<void(Failure)> completion) override;
    void openSystemSettings() override;

private:
    std::filesystem::path folder_;
    std::string bundleIdentifier_;
    std::filesystem::path program_;
    FolderOpener openFolder_;
};

}  // namespace kelvo
