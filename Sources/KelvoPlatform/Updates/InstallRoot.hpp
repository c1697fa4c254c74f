#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include <QString>

namespace kelvo {

// The folder an installed Kelvo runs from: versions/<build>/ for each unpacked build and the link
// `current` to the one that starts, switched in one rename.
class InstallRoot {
public:
    explicit InstallRoot(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // $XDG_DATA_HOME/kelvo-install/<bundle identifier>.
    static InstallRoot standard(std::string_view bundleIdentifier);

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path versionFolder(const QString& build) const;
    std::filesystem::path currentLink() const { return folder_ / "current"; }

    // The build whose folder holds `program`; absent for a program that is not run from this root.
    std::optional<QString> buildOf(const std::filesystem::path& program) const;

    // Unpacks the archive as versions/<build>/ (replacing an earlier attempt at that build) and
    // points `current` at it. The answer is the reason when it fails; `current` then stays.
    std::optional<QString> install(const std::filesystem::path& archive, const QString& build) const;

private:
    std::optional<QString> switchCurrent(const QString& build) const;

    std::filesystem::path folder_;
};

}  // namespace kelvo
