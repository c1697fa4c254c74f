/*
 * Checks the text of desktop entries and the autostart service that writes one to start the
 * program at login. The service's status is worked out from the entry file and the program it
 * names, so the tests change those on disk and ask again. Failures are optionals holding a
 * message, and an empty one means success.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "KelvoPlatform/Desktop/DesktopEntry.hpp"
#include "KelvoPlatform/Desktop/XdgAutostartService.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

TEST(DesktopEntryTests, ExecArgumentsAreQuotedAsTheFormatRequiresAndReadBack) {
    struct Case {
        std::string argument;
        std::string written;
    };
    // A percent sign is doubled because a single one starts a field code such as %u. The one
    // backslash in /a\b ends up as four in the file, while a dollar sign, backtick or quote inside
    // quotes gets one in front.
    const std::vector<Case> cases{
        {"/opt/kelvo/Kelvo", "/opt/kelvo/Kelvo"},
        {"/home/li lei/Kelvo", "\"/home/li lei/Kelvo\""},
        {"/a/$HOME/`x`/\"q\"", "\"/a/\\$HOME/\\`x\\`/\\\"q\\\"\""},
        {"/a\\b", "\"/a\\\\\\\\b\""},
        {"/100%/Kelvo", "/100%%/Kelvo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ(DesktopEntry::execArgument(c.argument), c.written);
        // The extra argument shows that reading stops at the end of the first one, quoted or not.
        EXPECT_EQ(DesktopEntry::firstExecArgument(c.written + " --background"), c.argument);
    }
    EXPECT_EQ(DesktopEntry::firstExecArgument("\"/unterminated"), std::nullopt);
}

TEST(DesktopEntryTests, TheLinkHandlerNamesTheProgramAndTheSchemeAndIsWrittenOnlyWhenDifferent) {
    testing::TemporaryFolder folder;
    const std::string entry = DesktopEntry::linkHandler("/opt/my apps/Kelvo", "kelvo-preview");
    // %u stays outside the quotes, where the desktop replaces it with the link.
    EXPECT_EQ(DesktopEntry::value(entry, "Exec"), "\"/opt/my apps/Kelvo\" %u");
    EXPECT_EQ(DesktopEntry::value(entry, "MimeType"), "x-scheme-handler/kelvo-preview;");

    const std::filesystem::path file = folder.path() / "applications" / "com.kelvo.preview.desktop";
    // The test has not made the applications folder, so the first write has to create it.
    ASSERT_FALSE(DesktopEntry::writeIfDifferent(file, entry));
    const auto written = std::filesystem::last_write_time(file);
    // The inode gives away a file replaced by a new one, and the modification time one rewritten
    // in place.
    const struct stat before = [&] { struct stat s {}; ::stat(file.c_str(), &s); return s; }();
    ASSERT_FALSE(DesktopEntry::writeIfDifferent(file, entry));
    const struct stat after = [&] { struct stat s {}; ::stat(file.c_str(), &s); return s; }();
    EXPECT_EQ(before.st_ino, after.st_ino) << "an unchanged entry is not rewritten";
    EXPECT_EQ(std::filesystem::last_write_time(file), written);
}

// Members are initialised in the order they are declared: the folder before the program written
// into it, and both before the service that is given them. The opener captures this, so a harness
// must not be copied or moved.
struct AutostartHarness {
    AutostartHarness()
        : program(folder.write("Kelvo", "#!/bin/sh\n")),
          service(folder.path() / "autostart", "com.kelvo.app", program,
                  [this](const std::filesystem::path& opened) { this->opened = opened; }) {
        ::chmod(program.c_str(), 0755);
    }

    testing::TemporaryFolder folder;
    std::filesystem::path program;
    std::filesystem::path opened;
    XdgAutostartService service;
};

TEST(XdgAutostartServiceTests, OnOffHiddenAndAMovedProgram) {
    AutostartHarness harness;
    XdgAutostartService& service = harness.service;
    EXPECT_EQ(service.status(), LoginItemStatus::notRegistered);

    ASSERT_EQ(service.registerItem(), std::nullopt);
    EXPECT_EQ(service.status(), LoginItemStatus::enabled);
    std::ifstream file(service.entryFile());
    const std::string entry{std::istreambuf_iterator<char>(file), {}};
    EXPECT_EQ(DesktopEntry::value(entry, "Exec"), DesktopEntry::execArgument(harness.program.string()) + " --background");
    EXPECT_EQ(service.entryFile(), harness.folder.path() / "autostart" / "com.kelvo.app.desktop");

    // The entry is still there but its Exec names a missing program, which is reported as notFound
    // and not as notRegistered.
    std::filesystem::rename(harness.program, harness.folder.file("moved"));
    EXPECT_EQ(service.status(), LoginItemStatus::notFound);
    std::filesystem::rename(harness.folder.file("moved"), harness.program);

    std::optional<LoginItemService::Failure> completed;
    service.unregisterItem([&](LoginItemService::Failure failure) { completed = failure; });
    // The outer optional tells that the callback ran, the inner one whether it brought a failure.
    // Checking it straight after the call requires the callback to run before unregisterItem
    // returns.
    ASSERT_TRUE(completed);
    EXPECT_EQ(*completed, std::nullopt);
    EXPECT_EQ(service.status(), LoginItemStatus::notRegistered);

    // The desktop's own switch turns an entry off by hiding it.
    harness.folder.write("autostart/com.kelvo.app.desktop",
                         "[Desktop Entry]\nType=Application\nExec=" + harness.program.string() + " --background\nHidden=true\n");
    // The file exists, yet Hidden=true makes it count as off. Registering again has to bring it
    // back to enabled.
    EXPECT_EQ(service.status(), LoginItemStatus::notRegistered);
    ASSERT_EQ(service.registerItem(), std::nullopt);
    EXPECT_EQ(service.status(), LoginItemStatus::enabled);

    service.openSystemSettings();
    // The harness's opener just records the path, so no file manager is started.
    EXPECT_EQ(harness.opened, harness.folder.path() / "autostart");
}

TEST(XdgAutostartServiceTests, AFolderThatCannotBeWrittenIsAFailureInWords) {
    AutostartHarness harness;
    // A plain file blocks the folder even for root, whom permission bits would not stop.
    harness.folder.write("autostart", "a file in the folder's place");
    const LoginItemService::Failure failure = harness.service.registerItem();
    ASSERT_TRUE(failure);
    EXPECT_EQ(*failure, "自启动文件无法写入。");
}

}  // namespace
}  // namespace kelvo
