#include <gtest/gtest.h>

#include <string>

#include "KelvoPlatform/Notifications/NotificationFile.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

// A pending reminder whose trigger's minute is written as given.
std::string fileWithMinute(const std::string& minute) {
    return R"({"authorization":"authorized","delivered":[],"pending":[{"body":"","fireDate":770000000.0,)"
           R"("identifier":"day-1","sound":true,"title":"生日","trigger":{"calendar":"gregorian","components":)"
           R"({"day":27,"hour":9,"minute":)" + minute + R"(,"month":5,"year":2025},"kind":"calendar",)"
           R"("repeats":false,"timeZone":"Asia/Shanghai"},"userInfo":{}}]})";
}

// A component no int holds is damage like any other: the file reads as the empty state, not as a
// trigger at some other time.
TEST(NotificationFileTests, AComponentNoIntHoldsReadsAsDamage) {
    testing::TemporaryFolder folder;
    const NotificationFile file(folder.file("pending.json"));
    folder.write("pending.json", fileWithMinute("30"));
    ASSERT_EQ(file.read().pending.size(), 1u);
    EXPECT_EQ(std::get<CalendarNotificationTrigger>(file.read().pending.front().request.trigger).components.minute, 30);

    for (const std::string minute : {"3.11111e74", "-1e300", "4294967326", "-2147483649"}) {
        SCOPED_TRACE(minute);
        folder.write("pending.json", fileWithMinute(minute));
        const NotificationFile::State state = file.read();
        EXPECT_TRUE(state.pending.empty());
        EXPECT_EQ(state.status, NotificationAuthorizationStatus::notDetermined);
    }
}

}  // namespace
}  // namespace kelvo
