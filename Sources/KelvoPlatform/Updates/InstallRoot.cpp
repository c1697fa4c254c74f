/*
 * Installs a build so that the current link moves last: the archive is unpacked into a hidden
 * sibling folder, renamed to its build name, and only then is the link replaced. A failure on the
 * way returns a message and leaves the link as it was.
 */
#include "KelvoPlatform/Updates/InstallRoot.hpp"

#include <cstdio>
#include <system_error>

#include <unistd.h>

#include "KelvoFiles/HomeFolders.hpp"
#include "KelvoPlatform/AppPaths.hpp"
#include "KelvoPlatform/Updates/ArchiveUnpacker.hpp"

namespace kelvo {
namespace {

namespace fs = std::filesystem;

const QString notInstallable = QStringLiteral("无法安装这次更新。");

bool isBuildName(const QString& build) {
    return AppPaths::isPlainName(build.toStdString());
}

}  // namespace

InstallRoot InstallRoot::standard(std::string_view bundleIdentifier) {
    return InstallRoot(HomeFolders::dataHome() / "kelvo-install" / std::string(bundleIdentifier));
}

fs::path InstallRoot::versionFolder(const QString& build) const { return folder_ / "versions" / build.toStdString(); }

// Both paths are made canonical, so a program started through the current link resolves to its
// real folder. versions/42/app gives 42; versions/42/bin/app gives nothing, since the program must
// lie directly in the build's folder.
std::optional<QString> InstallRoot::buildOf(const fs::path& program) const {
    std::error_code error;
    const fs::path versions = fs::weakly_canonical(folder_ / "versions", error);
    if (error) return std::nullopt;
    const fs::path programFolder = fs::weakly_canonical(program, error).parent_path();
    if (error || programFolder.parent_path() != versions) return std::nullopt;
    const QString build = QString::fromStdString(programFolder.filename().string());
    if (!isBuildName(build)) return std::nullopt;
    return build;
}

std::optional<QString> InstallRoot::install(const fs::path& archive, const QString& build) const {
    if (!isBuildName(build)) return notInstallable;
    std::error_code error;
    const fs::path target = versionFolder(build);
    const fs::path partial = folder_ / "versions" / ("." + build.toStdString() + ".partial");
    // Both sit in our versions folder under a build name we checked: ours to remove whole.
    fs::remove_all(partial, error);
    fs::remove_all(target, error);
    if (error) return notInstallable;
    if (std::optional<QString> failure = ArchiveUnpacker::unpack(archive, partial)) return failure;
    // Both names share one parent folder, so the target appears whole or not at all.
    fs::rename(partial, target, error);
    if (error) {
        fs::remove_all(partial, error);
        return notInstallable;
    }
    return switchCurrent(build);
}

std::optional<QString> InstallRoot::switchCurrent(const QString& build) const {
    const fs::path next = folder_ / "current.next";
    std::error_code error;
    // symlink fails when the name exists, so a link left by an interrupted switch has to go first.
    fs::remove(next, error);
    // The link's text is relative to the folder it lies in, so it still resolves after the root is
    // moved.
    const fs::path target = fs::path("versions") / build.toStdString();
    if (::symlink(target.c_str(), next.c_str()) != 0) return notInstallable;
    // rename replaces the old link in one step, with no moment at which current is absent.
    if (std::rename(next.c_str(), currentLink().c_str()) != 0) {
        fs::remove(next, error);
        return notInstallable;
    }
    return std::nullopt;
}

}  // namespace kelvo
