/*
 * Checks that the files the widget host writes can be read and written by their owner alone,
 * whatever the umask would allow. The fixture points the XDG folders into a temporary home and
 * sets a permissive umask; its destructor puts both back, since they belong to the whole process
 * and would leak into later tests.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QByteArray>
#include <QString>

#include "FileMode.hpp"
#include "HostFiles.hpp"
#include "TemporaryFolder.hpp"
#include "WidgetPlacement.hpp"

namespace kelvo {
namespace {

using testing::fileMode;

// Under the usual desktop umask, which would leave new files readable by everyone, in a home of
// the test's own.
class HostFileModeTest : public ::testing::Test {
protected:
    // With mask 022 a file created with mode 0666 ends up 0644, so the 0600 expected below has to
    // come from the host itself.
    HostFileModeTest() : previousMask_(::umask(022)) {
        remember("XDG_DATA_HOME", home.path() / "data");
        remember("XDG_CONFIG_HOME", home.path() / "config");
    }
    ~HostFileModeTest() override {
        ::umask(previousMask_);
        // A null value marks a variable that was not set before; it is removed again instead of
        // being left empty.
        for (const auto& [name, value] : previous_) {
            if (value.isNull()) qunsetenv(name); else qputenv(name, value);
        }
    }

    testing::TemporaryFolder home;

private:
    // Saves the old value before overwriting it. The name is kept as a bare pointer, so pass a
    // string literal.
    void remember(const char* name, const std::filesystem::path& value) {
        previous_.emplace_back(name, qgetenv(name));
        qputenv(name, QByteArray::fromStdString(value.string()));
    }

    mode_t previousMask_;
    std::vector<std::pair<const char*, QByteArray>> previous_;
};

TEST_F(HostFileModeTest, EveryFileTheHostWritesIsTheOwnersOnly) {
    HostFiles("/opt/kelvo/KelvoWidgetHost").update(true);
    ASSERT_TRUE(WidgetPlacementStore(QString::fromStdString((home.path() / "placements.json").string())).save({}));
    const struct {
        const char* label;
        QString path;
    } files[] = {
        {"launcher", HostFiles::launcherPath()},
        {"D-Bus activation file", HostFiles::dbusServicePath()},
        {"autostart entry", HostFiles::autostartPath()},
        {"placements", QString::fromStdString((home.path() / "placements.json").string())},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.label);
        // Guards against looking at files in the real home, which would make the mode check
        // meaningless.
        ASSERT_TRUE(file.path.startsWith(QString::fromStdString(home.path().string()))) << file.path.toStdString();
        EXPECT_EQ(fileMode(file.path.toStdString()), 0600u);
    }

    // An entry an older host left open keeps its content and is closed.
    ASSERT_EQ(::chmod(HostFiles::launcherPath().toLocal8Bit().constData(), 0644), 0);
    HostFiles("/opt/kelvo/KelvoWidgetHost").update(true);
    EXPECT_EQ(fileMode(HostFiles::launcherPath().toStdString()), 0600u);
}

}  // namespace
}  // namespace kelvo
