/*
 * Checks where the configuration and data folders are looked for, given the environment. An
 * absolute XDG variable wins; otherwise the folder lies below the home folder, which comes from
 * HOME or, failing that, from the user's password entry. The tests set the variables first and
 * then compare paths.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <pwd.h>
#include <unistd.h>

#include "KelvoFiles/HomeFolders.hpp"
#include "ScopedEnvironment.hpp"

namespace kelvo {
namespace {

namespace fs = std::filesystem;

const fs::path root = "/srv/kelvo-test";

TEST(HomeFoldersTests, BaseFoldersFollowXdgAndFallBackToTheHomeFolder) {
    ScopedEnvironment home("HOME", (root / "home").string());
    struct Case {
        std::optional<std::string> config;
        std::optional<std::string> data;
        fs::path expectedConfig;
        fs::path expectedData;
    };
    // Unset, empty and relative values all give the same fallback: "relative/cfg" leads to
    // home/.config, just as no value does.
    const std::vector<Case> cases{
        {(root / "cfg").string(), (root / "dat").string(), root / "cfg", root / "dat"},
        {std::nullopt, std::nullopt, root / "home/.config", root / "home/.local/share"},
        {"", "", root / "home/.config", root / "home/.local/share"},
        {"relative/cfg", "relative/dat", root / "home/.config", root / "home/.local/share"},
    };
    for (const auto& c : cases) {
        ScopedEnvironment config("XDG_CONFIG_HOME", c.config);
        ScopedEnvironment data("XDG_DATA_HOME", c.data);
        EXPECT_EQ(HomeFolders::configHome(), c.expectedConfig);
        EXPECT_EQ(HomeFolders::dataHome(), c.expectedData);
    }
}

TEST(HomeFoldersTests, WithoutHomeTheUsersEntryInThePasswordDatabaseIsTheHomeFolder) {
    const passwd* entry = ::getpwuid(::getuid());
    // Without a usable entry there is no expected path to compare with.
    if (!entry || !entry->pw_dir || !*entry->pw_dir) GTEST_SKIP() << "this user has no password entry";
    // Copied at once, since getpwuid may reuse its storage on a later call.
    const fs::path own = entry->pw_dir;
    // A value here would win over the home folder and hide the fallback.
    ScopedEnvironment data("XDG_DATA_HOME", std::nullopt);
    for (const std::optional<std::string>& home : {std::optional<std::string>(), std::optional<std::string>("")}) {
        SCOPED_TRACE(home ? "HOME empty" : "HOME unset");
        ScopedEnvironment variable("HOME", home);
        EXPECT_EQ(HomeFolders::home(), own);
        EXPECT_EQ(HomeFolders::dataHome(), own / ".local/share");
    }
}

}  // namespace
}  // namespace kelvo
