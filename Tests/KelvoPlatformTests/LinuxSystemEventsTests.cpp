#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QSignalSpy>

#include "KelvoPlatform/SystemEvents/LinuxSystemEvents.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

namespace fs = std::filesystem;

// How long a test listens for a notice that must not come.
constexpr int silenceMilliseconds = 500;

// A stand-in for /etc/localtime among two zone files, replaced the way timedatectl does it:
// a new link beside it, renamed over it.
struct ZoneFolder {
    // The link target is a bare name, so it resolves beside the link, to one of the two files
    // written just before.
    ZoneFolder() {
        folder.write("Shanghai", "TZif Asia/Shanghai");
        folder.write("Tokyo", "TZif Asia/Tokyo");
        fs::create_symlink("Shanghai", localTime());
    }

    fs::path localTime() const { return folder.file("localtime"); }

    // The rename replaces the old link in one step, so the path is never missing, and it frees the
    // temporary name for the next call.
    void linkTo(const char* zone) const {
        const fs::path fresh = folder.file("localtime.new");
        fs::create_symlink(zone, fresh);
        fs::rename(fresh, localTime());
    }

    testing::TemporaryFolder folder;
};


TEST(LinuxSystemEventsTests, AZoneLinkRenamedOverTheOldOneIsReportedOnlyWhenItsTargetDiffers) {
    ZoneFolder zones;
    LinuxSystemEvents events(QString::fromStdString(zones.localTime().string()), QDBusConnection(QString()));
    QSignalSpy changes(&events, &SystemEvents::timeZoneChanged);

    zones.linkTo("Tokyo");
    ASSERT_TRUE(changes.wait());
    // The first wait ends at the first signal. This one listens on, so a second report of the same
    // replacement would be caught.
    EXPECT_FALSE(changes.wait(silenceMilliseconds));
    EXPECT_EQ(changes.count(), 1);

    // A new link, but with the target the old one had, so no signal may follow.
    zones.linkTo("Tokyo");
    EXPECT_FALSE(changes.wait(silenceMilliseconds));

    zones.linkTo("Shanghai");
    ASSERT_TRUE(changes.wait());
    EXPECT_EQ(changes.count(), 2);
}

TEST(LinuxSystemEventsTests, AZoneFileRewrittenInPlaceIsReported) {
    testing::TemporaryFolder folder;
    const fs::path localTime = folder.write("localtime", "TZif Asia/Shanghai");
    LinuxSystemEvents events(QString::fromStdString(localTime.string()), QDBusConnection(QString()));
    QSignalSpy changes(&events, &SystemEvents::timeZoneChanged);

    // The stream is a temporary and closes at the end of this statement, so the new content is in
    // the file before the wait begins.
    std::ofstream(localTime, std::ios::binary | std::ios::trunc) << "TZif Asia/Tokyo";

    EXPECT_TRUE(changes.wait());
}

TEST(LinuxSystemEventsTests, WithoutZoneFileOrBusTheClockWatchAloneArmsAndStaysSilent) {
    testing::TemporaryFolder folder;
    // The parent folder does not exist either, so there is neither a file nor a directory around
    // it to watch.
    LinuxSystemEvents events(QString::fromStdString(folder.file("missing/localtime").string()), QDBusConnection(QString()));
    QSignalSpy zone(&events, &SystemEvents::timeZoneChanged);
    QSignalSpy clock(&events, &SystemEvents::clockChanged);
    QSignalSpy wake(&events, &SystemEvents::didWake);

    EXPECT_TRUE(events.watchesClock());
    // Waiting on one spy runs the event loop for all three, so the zone and wake counts below
    // cover the same second.
    EXPECT_FALSE(clock.wait(1000));
    EXPECT_EQ(zone.count() + wake.count(), 0);
}

}  // namespace
}  // namespace kelvo
