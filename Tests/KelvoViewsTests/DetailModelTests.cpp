#include <gtest/gtest.h>

#include <QSignalSpy>

#include "DetailFixtures.hpp"
#include "Kelvo/Views/Detail/DetailModel.hpp"

namespace kelvo {
namespace {

using testing::day;
using testing::DetailHarness;
using testing::settle;
using testing::shanghai;
using testing::shanghaiDate;

TEST(DetailModelTests, TheSentenceTheMarkAndTheBackLabelFollowWhatThePageWasOpenedOn) {
    // Now is 2026-03-05 09:00 in Shanghai.
    const Event birthday = day("生日", shanghaiDate(2020, 3, 1), Recurrence::yearly);
    const Event today = day("纪念日", shanghaiDate(2021, 3, 5), Recurrence::yearly);
    const Event trip = day("旅行", shanghaiDate(2026, 3, 10));
    const Event beyond = day("远方", shanghaiDate(2200, 1, 1));
    struct Case {
        const char* name;
        const Event& event;
        std::optional<Date> occurrence;
        const char* back;
        bool mark;
        const char* sentence;
        std::optional<int> signedDays;
    };
    const std::vector<Case> cases{
        {"from the list", trip, std::nullopt, "所有日子", false, "每一天，都更接近一点。", 5},
        {"no next date", beyond, std::nullopt, "所有日子", false, "每一天，都更接近一点。", std::nullopt},
        {"picked past occurrence", birthday, shanghaiDate(2025, 3, 1), "返回日历", true, "已经过去的日子，也值得记住。", -369},
        {"picked on its own day", today, shanghaiDate(2026, 3, 5), "返回日历", true, "就是今天", 0},
        {"picked coming occurrence", birthday, shanghaiDate(2027, 3, 1), "返回日历", true, "每一天，都更接近一点。", 361},
        // No longer an occurrence: the day as a whole, but the way back still leads to the calendar.
        {"picked date not an occurrence", birthday, shanghaiDate(2025, 3, 2), "返回日历", false, "每一天，都更接近一点。", 361},
    };
    for (const Case& c : cases) {
        DetailHarness harness;
        const auto model = harness.model(harness.add(c.event), c.occurrence);
        EXPECT_EQ(model->backLabel(), QString::fromUtf8(c.back)) << c.name;
        EXPECT_EQ(model->showsCalendarMark(), c.mark) << c.name;
        EXPECT_EQ(model->selectedDate().has_value(), c.mark) << c.name;
        EXPECT_EQ(model->sentence(), QString::fromUtf8(c.sentence)) << c.name;
        const auto result = model->result();
        EXPECT_EQ(result ? std::optional<int>(result->signedDays) : std::nullopt, c.signedDays) << c.name;
    }
}

TEST(DetailModelTests, ThePageCountsAgainWhenTheClockMovesOn) {
    DetailHarness harness;
    const auto model = harness.model(harness.add(day("旅行", shanghaiDate(2026, 3, 6))));
    QSignalSpy changed(model.get(), &DetailModel::changed);
    EXPECT_EQ(model->sentence(), QStringLiteral("每一天，都更接近一点。"));
    harness.clock.advance(shanghaiDate(2026, 3, 6, 9), shanghai(), true);
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(model->sentence(), QStringLiteral("就是今天"));
    harness.clock.advance(shanghaiDate(2026, 3, 7, 9), shanghai(), true);
    EXPECT_EQ(model->sentence(), QStringLiteral("已经过去的日子，也值得记住。"));
}

TEST(DetailModelTests, ThePinFollowsThePinStoreAndARefusalLeavesItUnpinned) {
    DetailHarness harness;
    const EventReference trip = harness.add(day("旅行", shanghaiDate(2026, 3, 10)));
    const auto model = harness.model(trip);
    QSignalSpy changed(model.get(), &DetailModel::changed);
    EXPECT_EQ(model->pinTitle(), QStringLiteral("关注"));
    EXPECT_EQ(model->pinSymbolName(), "pin");

    harness.guard.refusal = "正在确认 iCloud 账户，稍后再试。";
    model->togglePin();
    EXPECT_EQ(harness.router.error(), QStringLiteral("正在确认 iCloud 账户，稍后再试。"));
    EXPECT_EQ(model->pinTitle(), QStringLiteral("关注"));
    EXPECT_EQ(harness.pins.pinned, std::nullopt);

    harness.guard.refusal.reset();
    model->togglePin();
    EXPECT_EQ(harness.pins.pinned, trip->id());
    EXPECT_EQ(model->pinTitle(), QStringLiteral("已关注"));
    EXPECT_EQ(model->pinSymbolName(), "pin.fill");
    EXPECT_EQ(changed.count(), 1);
    // Another day pinned elsewhere: this one reads unpinned again.
    harness.pins.set(UUID::random());
    EXPECT_EQ(model->pinTitle(), QStringLiteral("关注"));
}

TEST(DetailModelTests, ShareOpensAFreshRouteForTheShownDateOrReportsADayWithoutOne) {
    DetailHarness harness;
    const auto beyond = harness.model(harness.add(day("远方", shanghaiDate(2200, 1, 1))));
    beyond->share();
    EXPECT_EQ(harness.router.error(), QStringLiteral("当前日子的日期无效，暂时无法生成分享图片。"));
    EXPECT_EQ(beyond->sharing(), std::nullopt);

    const Event birthday = day("生日", shanghaiDate(2020, 3, 1), Recurrence::yearly);
    const EventReference stored = harness.add(birthday);
    const auto picked = harness.model(stored, shanghaiDate(2025, 3, 1));
    picked->share();
    ASSERT_TRUE(picked->sharing().has_value());
    EXPECT_EQ(picked->sharing()->snapshot.date(), shanghaiDate(2025, 3, 1));
    const UUID first = picked->sharing()->id;
    picked->setSharing(std::nullopt);
    picked->share();
    ASSERT_TRUE(picked->sharing().has_value());
    EXPECT_NE(picked->sharing()->id, first);

    // A picked date that is no longer an occurrence shares the next one.
    const auto stale = harness.model(stored, shanghaiDate(2025, 3, 2));
    stale->share();
    ASSERT_TRUE(stale->sharing().has_value());
    EXPECT_EQ(stale->sharing()->snapshot.date(), shanghaiDate(2027, 3, 1));
}

TEST(DetailModelTests, BackAndEditRouteAndTrashingAPinnedDayClosesThePageForGood) {
    DetailHarness harness;
    const EventReference trip = harness.add(day("旅行", shanghaiDate(2026, 3, 10)));
    harness.add(day("生日", shanghaiDate(2026, 3, 12)));
    const auto model = harness.model(trip);

    harness.router.select(trip->id(), std::nullopt);
    model->edit();
    ASSERT_TRUE(harness.router.editor().has_value());
    EXPECT_EQ(harness.router.editor()->eventID, trip->id());
    EXPECT_EQ(harness.router.editor()->initialDate, std::nullopt);
    model->back();
    EXPECT_EQ(harness.router.selectedID(), std::nullopt);

    harness.router.select(trip->id(), std::nullopt);
    harness.pins.set(trip->id());
    model->trash();
    settle();
    EXPECT_EQ(harness.router.selectedID(), std::nullopt);
    EXPECT_EQ(harness.pins.pinned, std::nullopt);
    EXPECT_EQ(harness.query.trashed().size(), 1u);

    harness.undo.undo();
    settle();
    EXPECT_EQ(harness.query.events().size(), 2u);
    EXPECT_EQ(harness.query.trashed().size(), 0u);
    EXPECT_EQ(harness.pins.pinned, trip->id());
    EXPECT_EQ(harness.router.selectedID(), std::nullopt);
}

TEST(DetailModelTests, AFailedTrashReportsItsSentenceAndThePageStays) {
    DetailHarness harness;
    const EventReference trip = harness.add(day("旅行", shanghaiDate(2026, 3, 10)));
    const auto model = harness.model(trip);
    harness.router.select(trip->id(), std::nullopt);
    harness.store.trashRefusal = "这个日子的历史无法读取。";
    model->trash();
    EXPECT_EQ(harness.router.error(), QStringLiteral("这个日子的历史无法读取。"));
    EXPECT_EQ(harness.router.selectedID(), trip->id());
    EXPECT_EQ(harness.query.events().size(), 1u);
}

TEST(DetailModelTests, TheHeroIconIsThePresetElseTheSolarTermsOwn) {
    Event term = day("清明", shanghaiDate(2026, 4, 5));
    term.setSolarTerm(SolarTerm::qingming);
    Event preset = term;
    preset.setPresetIcon(EventIcon::flower);
    const Event plain = day("旅行", shanghaiDate(2026, 3, 10));
    DetailHarness harness;
    EXPECT_EQ(harness.model(harness.add(term))->heroIcon(), std::optional<EventIcon>(EventIcon::termQingming));
    EXPECT_EQ(harness.model(harness.add(preset))->heroIcon(), std::optional<EventIcon>(EventIcon::flower));
    EXPECT_EQ(harness.model(harness.add(plain))->heroIcon(), std::nullopt);
}

}  // namespace
}  // namespace kelvo
