#include <gtest/gtest.h>

#include <map>

#include <QSignalSpy>
#include <unicode/locid.h>

#include "Kelvo/Views/Repair/DuplicateResolutionModel.hpp"
#include "ViewsHarness.hpp"

namespace kelvo {
namespace {

using testing::day;
using testing::shanghaiDate;
using testing::ViewsHarness;

// The harness's store, refusing to trash the days named in `refusals` with their own sentence.
class PickyStore : public testing::FakeViewStore {
public:
    using FakeViewStore::FakeViewStore;

    std::map<std::string, std::string> refusals;

    void trash(const std::shared_ptr<ModelObject>& row, ModelContext& context) override {
        const auto refused = refusals.find(row->get(EventEntity::name));
        if (refused != refusals.end()) throw EventValidationError(refused->second);
        FakeViewStore::trash(row, context);
    }
};

Event created(Event event, Date at) {
    event.setCreatedAt(at);
    return event;
}

// Three suspected duplicates of 春节, A the oldest, listed as the centre lists them.
struct Trio {
    explicit Trio(ViewStore& store, testing::FakeViewConflicts& conflicts) {
        for (const Event& event : {a, b, c}) rows.push_back(dynamic_cast<testing::FakeViewStore&>(store).add(event));
        conflicts.duplicateList = {{a, b, c}};
    }

    Event a = created(day("春节 A", shanghaiDate(2027, 2, 6)), shanghaiDate(2024, 1, 1));
    Event b = created(day("春节", shanghaiDate(2027, 2, 6)), shanghaiDate(2024, 6, 1));
    Event c = created(day("春节 C", shanghaiDate(2027, 2, 6)), shanghaiDate(2025, 1, 1));
    std::vector<std::shared_ptr<ModelObject>> rows;
};

std::optional<Date> deletedAt(const std::shared_ptr<ModelObject>& row) { return row->get(EventEntity::deletedAt); }

TEST(DuplicateResolutionModelTests, KeepingOneAsksFirstThenTrashesTheOthersOldestFirstWithoutUndo) {
    ViewsHarness harness;
    const Trio trio(harness.store, harness.conflicts);
    DuplicateResolutionModel model(harness.conflicts, harness.store, harness.router, harness.clock);
    QSignalSpy confirmations(&model, &DuplicateResolutionModel::confirmingChanged);

    model.askToKeep(0, trio.b.id());
    ASSERT_TRUE(model.confirming());
    EXPECT_EQ(model.confirming()->groupIDs, (std::vector<UUID>{trio.a.id(), trio.b.id(), trio.c.id()}));
    EXPECT_EQ(QString::fromUtf8(DuplicateResolutionModel::confirmTitle), QStringLiteral("保留这个，另一个移入回收站？"));
    EXPECT_EQ(model.confirmMessage(), QStringLiteral("「春节」的其他重复版本将移入回收站（可恢复），并同步到所有设备。"));
    EXPECT_TRUE(harness.store.writes.empty());

    model.keep();
    EXPECT_EQ(harness.store.writes, (std::vector<std::string>{"trash 春节 A", "trash 春节 C"}));
    EXPECT_EQ(deletedAt(trio.rows[1]), std::nullopt);
    EXPECT_EQ(harness.undo.count(), 0);
    EXPECT_EQ(harness.conflicts.refreshes, 1);
    EXPECT_EQ(harness.router.error(), std::nullopt);
    EXPECT_EQ(model.confirming(), std::nullopt);
    EXPECT_EQ(confirmations.count(), 2);
}

TEST(DuplicateResolutionModelTests, NothingIsWrittenWithoutAConfirmedDay) {
    ViewsHarness harness;
    const Trio trio(harness.store, harness.conflicts);
    DuplicateResolutionModel model(harness.conflicts, harness.store, harness.router, harness.clock);

    // A day or a group that is not listed asks nothing.
    model.askToKeep(0, UUID::random());
    model.askToKeep(1, trio.a.id());
    EXPECT_EQ(model.confirming(), std::nullopt);
    EXPECT_EQ(model.confirmMessage(), QStringLiteral("「」的其他重复版本将移入回收站（可恢复），并同步到所有设备。"));

    model.askToKeep(0, trio.a.id());
    model.cancel();
    model.keep();
    EXPECT_TRUE(harness.store.writes.empty());
    EXPECT_EQ(harness.conflicts.refreshes, 0);
}

TEST(DuplicateResolutionModelTests, ADayGoneBetweenTheQuestionAndTheAnswerIsSkipped) {
    enum class Gone { purged, trashedElsewhere, restoredCopyInTrash };
    for (const Gone gone : {Gone::purged, Gone::trashedElsewhere, Gone::restoredCopyInTrash}) {
        SCOPED_TRACE(static_cast<int>(gone));
        ViewsHarness harness;
        const Trio trio(harness.store, harness.conflicts);
        DuplicateResolutionModel model(harness.conflicts, harness.store, harness.router, harness.clock);
        model.askToKeep(0, trio.b.id());

        ModelContext& context = harness.store.mainContext();
        switch (gone) {
        case Gone::purged: context.deleteObject(trio.rows[2]); break;
        case Gone::trashedElsewhere: trio.rows[2]->set(EventEntity::deletedAt, std::optional<Date>(Date(1000))); break;
        case Gone::restoredCopyInTrash: {
            // C's id only in the trash, under another row: still nothing active to trash.
            context.deleteObject(trio.rows[2]);
            Event copy = trio.c;
            copy.setName("春节 C′");
            harness.store.add(copy)->set(EventEntity::deletedAt, std::optional<Date>(Date(1000)));
            break;
        }
        }
        context.save();

        model.keep();
        EXPECT_EQ(harness.store.writes, std::vector<std::string>{"trash 春节 A"});
        EXPECT_EQ(harness.conflicts.refreshes, 1);
        EXPECT_EQ(model.confirming(), std::nullopt);
    }
}

TEST(DuplicateResolutionModelTests, ARefusalReachesTheRouterAndTheOtherDaysAreStillTried) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> refusals;
        std::vector<std::string> writes;
        std::optional<QString> error;
    };
    const std::vector<Case> cases{
        {"the first refused", {{"春节 A", "账号核对中，暂时不能修改。"}}, {"trash 春节 C"}, QStringLiteral("账号核对中，暂时不能修改。")},
        {"the last refused", {{"春节 C", "历史记录无法读取。"}}, {"trash 春节 A"}, QStringLiteral("历史记录无法读取。")},
        {"both refused, the later text stays",
         {{"春节 A", "第一句"}, {"春节 C", "第二句"}},
         {},
         QStringLiteral("第二句")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewsHarness harness;
        PickyStore store(harness.router, harness.pins);
        store.refusals = c.refusals;
        const Trio trio(store, harness.conflicts);
        DuplicateResolutionModel model(harness.conflicts, store, harness.router, harness.clock);

        model.askToKeep(0, trio.b.id());
        model.keep();
        EXPECT_EQ(store.writes, c.writes);
        EXPECT_EQ(harness.router.error(), c.error);
        // Refreshed even when nothing moved, and the alert closes.
        EXPECT_EQ(harness.conflicts.refreshes, 1);
        EXPECT_EQ(model.confirming(), std::nullopt);
    }
}

TEST(DuplicateResolutionModelTests, KeepingAllDismissesTheWholeGroupAtOnce) {
    ViewsHarness harness;
    const Trio trio(harness.store, harness.conflicts);
    const Event other = day("生日", shanghaiDate(2026, 5, 1));
    harness.conflicts.duplicateList.push_back({other, other});
    DuplicateResolutionModel model(harness.conflicts, harness.store, harness.router, harness.clock);

    model.keepAll(0);
    ASSERT_EQ(harness.conflicts.dismissed.size(), 1u);
    std::vector<UUID> ids;
    for (const Event& member : harness.conflicts.dismissed.front()) ids.push_back(member.id());
    EXPECT_EQ(ids, (std::vector<UUID>{trio.a.id(), trio.b.id(), trio.c.id()}));
    EXPECT_TRUE(harness.store.writes.empty());
    EXPECT_EQ(model.confirming(), std::nullopt);
}

TEST(DuplicateResolutionModelTests, EachRowShowsTheNextDateOrItsAbsenceTheCreationTimeTheNoteAndTheIcon) {
    const Date now = shanghaiDate(2026, 3, 5, 9);
    const TimeZone shanghai = TimeZone::named("Asia/Shanghai").value();
    const TimeZone system = TimeZone::system();
    Event term = day("清明", shanghaiDate(2026, 4, 5));
    term.setSolarTerm(SolarTerm::qingming);
    Event preset = day("生日", shanghaiDate(2026, 5, 1), Recurrence::yearly);
    preset.setPresetIcon(EventIcon::birthday);
    Event presetTerm = term;
    presetTerm.setPresetIcon(EventIcon::gift);

    struct Case {
        const char* name;
        Event event;
        QString infoStart;
        bool hasNote;
        std::optional<std::string> icon;
    };
    const std::vector<Case> cases{
        {"beyond the supported range", day("远方", shanghaiDate(2101, 6, 1)), QStringLiteral("支持范围内无下一次 · 创建于 "),
         false, std::nullopt},
        {"a note of spaces", day("会议", shanghaiDate(2026, 3, 9), Recurrence::none, "   "),
         QStringLiteral("2026-03-09 · 创建于 "), true, std::nullopt},
        {"a solar term without preset", term, QStringLiteral("2026-04-05 · 创建于 "), false, "term_qingming"},
        {"a preset", preset, QStringLiteral("2026-05-01 · 创建于 "), false, "birthday"},
        {"a preset beats the term", presetTerm, QStringLiteral("2026-04-05 · 创建于 "), false, "gift"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DuplicateMemberRow row = DuplicateResolutionModel::row(c.event, now, shanghai, system);
        EXPECT_EQ(row.id, c.event.id());
        EXPECT_EQ(row.name, QString::fromStdString(c.event.name()));
        EXPECT_TRUE(row.info.startsWith(c.infoStart)) << row.info.toStdString();
        EXPECT_TRUE(row.info.endsWith(DuplicateResolutionModel::createdLabel(c.event.createdAt(),
                                                                             icu::Locale::getDefault().getName(), system)));
        EXPECT_EQ(row.hasNote, c.hasNote);
        EXPECT_EQ(row.presetIcon ? std::optional<std::string>(row.presetIcon->rawValue()) : std::nullopt, c.icon);
    }
}

TEST(DuplicateResolutionModelTests, TheCreationTimeHasAnAbbreviatedDateAndAShortenedTime) {
    const TimeZone shanghai = TimeZone::named("Asia/Shanghai").value();
    EXPECT_EQ(DuplicateResolutionModel::createdLabel(shanghaiDate(2026, 3, 5, 10), "zh_CN", shanghai),
              QStringLiteral("2026年3月5日 10:00"));
    EXPECT_EQ(DuplicateResolutionModel::createdLabel(shanghaiDate(2026, 3, 5, 10), "zh_CN", TimeZone::utc()),
              QStringLiteral("2026年3月5日 02:00"));
}

TEST(DuplicateResolutionModelTests, TheRowsFollowTheCentreAndTheClock) {
    ViewsHarness harness;
    DuplicateResolutionModel model(harness.conflicts, harness.store, harness.router, harness.clock);
    QSignalSpy changes(&model, &DuplicateResolutionModel::changed);
    EXPECT_TRUE(model.isEmpty());

    // Noon in Shanghai falls on the same day in whatever zone the application counts in here.
    const Event weekly = day("周会", shanghaiDate(2026, 3, 2, 12), Recurrence::weekly);
    harness.conflicts.duplicateList = {{weekly, weekly}};
    harness.conflicts.announce();
    EXPECT_EQ(changes.count(), 1);
    ASSERT_EQ(model.rows(0).size(), 2u);
    EXPECT_TRUE(model.rows(0)[0].info.startsWith(QStringLiteral("2026-03-09 · ")));
    EXPECT_TRUE(model.rows(1).empty());

    ASSERT_TRUE(harness.clock.advance(shanghaiDate(2026, 3, 10, 12), harness.clock.timeZone(), true));
    EXPECT_GE(changes.count(), 2);
    EXPECT_TRUE(model.rows(0)[0].info.startsWith(QStringLiteral("2026-03-16 · "))) << model.rows(0)[0].info.toStdString();
}

}  // namespace
}  // namespace kelvo
