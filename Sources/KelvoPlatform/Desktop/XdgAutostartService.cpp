/*
 * Keeps the login item as a single desktop entry file and holds no state about it in memory:
 * registering writes the file, unregistering removes it, and status() reads it again on each call.
 * Edits made to the file by the user or the desktop therefore show up in the next status().
 */
#include "KelvoPlatform/Desktop/XdgAutostartService.hpp"

#include <unistd.h>

#include "KelvoFiles/AtomicFile.hpp"
#include "KelvoFiles/HomeFolders.hpp"
#include "KelvoFiles/PrivateFolders.hpp"
#include "KelvoFiles/RegularFile.hpp"
#include "KelvoPlatform/Desktop/DesktopEntry.hpp"

namespace kelvo {
namespace {

constexpr std::size_t maximumEntryBytes = 64 * 1024;


}  // namespace

XdgAutostartService::XdgAutostartService(std::filesystem::path autostartFolder, std::string bundleIdentifier,
                                         std::filesystem::path program, FolderOpener openFolder)
    : folder_(std::move(autostartFolder)), bundleIdentifier_(std::move(bundleIdentifier)),
      program_(std::move(program)), openFolder_(std::move(openFolder)) {}

std::filesystem::path XdgAutostartService::standardFolder() { return HomeFolders::configHome() / "autostart"; }

std::filesystem::path XdgAutostartService::entryFile() const { return folder_ / (bundleIdentifier_ + ".desktop"); }

LoginItemStatus XdgAutostartService::status() const {
    const RegularFile::Contents entry = RegularFile::read(entryFile(), maximumEntryBytes);
    // Whatever error the read gives counts as not registered, not just a missing file.
    if (entry.error) return LoginItemStatus::notRegistered;
    if (DesktopEntry::value(entry.bytes, "Hidden") == "true") return LoginItemStatus::notRegistered;
    const auto exec = DesktopEntry::value(entry.bytes, "Exec");
    const auto program = exec ? DesktopEntry::firstExecArgument(*exec) : std::nullopt;
    // An entry without a usable Exec line is treated like one whose program is gone. The path is
    // tested as written, with no search through PATH.
    if (!program || program->empty() || ::access(program->c_str(), X_OK) != 0) return LoginItemStatus::notFound;
    return LoginItemStatus::enabled;
}

LoginItemService::Failure XdgAutostartService::registerItem() {
    // Only the program path goes through execArgument(); --background is added after it, so it
    // stays an argument of its own.
    const std::string entry = "[Desktop Entry]\n"
                              "Type=Application\n"
                              "Name=Kelvo\n"
                              "Exec=" + DesktopEntry::execArgument(program_.string()) + " --background\n"
                              "Terminal=false\n"
                              "X-GNOME-Autostart-enabled=true\n";
    // The entry is not attempted when the folder could not be made; either error gives the same
    // message.
    if (PrivateFolders::create(folder_) || AtomicFile::write(entryFile(), entry)) return "自启动文件无法写入。";
    return std::nullopt;
}

// Removing a file that does not exist is no error, so unregistering twice succeeds. `completion`
// runs before this returns and must not be empty.
void XdgAutostartService::unregisterItem(std::function<void(Failure)> completion) {
    std::error_code error;
    std::filesystem::remove(entryFile(), error);
    completion(error ? Failure("自启动文件无法删除。") : std::nullopt);
}

void XdgAutostartService::openSystemSettings() {
    // The opener may be empty; the call then does nothing.
    if (openFolder_) openFolder_(folder_);
}

}  // namespace kelvo
