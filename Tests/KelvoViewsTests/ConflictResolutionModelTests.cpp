/*
 * Checks how ConflictResolutionModel turns competing versions of a day into card lines, and how
 * adopting one of them reaches the store. Each test puts groups into the harness's conflict list,
 * builds a model that reads them on construction, and later changes reach the model through
 * announce(). An adoption takes two steps: startAdoption() captures the chosen version and the
 * group's revision ids, then adopt() passes both to the fake store, which records them or refuses.
 * Refusals end up as the router's error.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "ConflictFixtures.hpp"
#include "Kelvo/Views/Repair/ConflictResolutionModel.hpp"
#include "ViewsHarness.hpp"

namespace kelvo {
namespace {

using testing::candidateOf;
using testing::FakeViewStore;
using testing::holdImage;
using testing::pngBytes;
using testing::versionOf;
using testing::ViewsHarness;

// The one text expected whenever a version names an image that cannot be shown, be it missing, too
// large or not decodable.
const QString unavailable = QStringLiteral("此版本图片尚不可用，采用前会再次检查，原始版本会继续保留。");

// Holds a fresh harness and day id for each test. Tests that loop over cases share one harness, so
// they clear the conflict list themselves at the start of a round.
struct ConflictResolutionModelTests : ::testing::Test {
    ViewsHarness harness;
    UUID dayID = UUID::random();

    // Adds a group without announcing it, so it has to run before the model is built. Use the
    // returned reference before the next publish(), as growing the list may move its groups.
    ConflictGroup& publish(std::vector<ConflictCandidate> candidates, const UUID& eventID) {
        harness.conflicts.conflictList.emplace_back(eventID, std::move(candidates));
        return harness.conflicts.conflictList.back();
    }
    ConflictGroup& publish(std::vector<ConflictCandidate> candidates) { return publish(std::move(candidates), dayID); }
};

// What an opened version shows, one line picked by each case.
struct Shown {
    ConflictVersionCardLines card;
    ConflictFullVersion full;
    ConflictImageRow image;
};

TEST_F(ConflictResolutionModelTests, TheOpenedVersionShowsEachFieldAsStoredWithItsOwnWords) {
    // `change` edits the plain version and may put an image into the store; `line` then picks the
    // one text to compare, so a case names just the field it is about.
    struct Case {
        const char* name;
        std::function<void(FakeViewStore&, EventSyncPayload&)> change;
        std::function<QString(const Shown&)> line;
        QString expected;
    };
    const auto reminder = [](const Shown& s) { return s.full.reminder; };
    const auto display = [](const Shown& s) { return s.full.display; };
    const auto zone = [](const Shown& s) { return s.full.zone; };
    // Gives an image as its size and otherwise the row's text, so both outcomes compare as
    // strings.
    const auto imageRow = [](const Shown& s) {
        return s.image.image ? QStringLiteral("image %1×%2").arg(s.image.image->width()).arg(s.image.image->height())
                             : s.image.text;
    };
    // Joins the card's note, the full note and the empty flag into one string. For an empty note
    // the card shows nothing while the full version shows a placeholder and sets the flag.
    const auto notes = [](const Shown& s) {
        return s.card.note + QStringLiteral(" | ") + s.full.note + (s.full.noteIsEmpty ? QStringLiteral(" (empty)") : QString());
    };
    const auto progress = [](const Shown& s) { return s.full.progressStart.value_or(QStringLiteral("none")); };
    // Stored values are expected as they are, even unknown ones such as `fortnight` or text that
    // looks like markup. Images shrink with their proportions kept: 400×200 becomes 128×64, as 200
    // × 128 / 400 = 64, while 32×32 stays as it is. An image wins over a preset.
    const std::vector<Case> cases{
        {"reminder on", [](auto&, auto& p) { p.reminderEnabled = true, p.reminderHour = 9, p.reminderMinute = 5, p.reminderAdvanceDays = 3; },
         reminder, QStringLiteral("提醒：09:05 · 提前 3 天")},
        {"reminder off keeps its time unsaid", [](auto&, auto& p) { p.reminderHour = 21, p.reminderAdvanceDays = 7; },
         reminder, QStringLiteral("提醒：关闭")},
        {"raw display values", [](auto&, auto& p) { p.displayUnitRaw = "day", p.displayStyleRaw = "ring"; }, display,
         QStringLiteral("展示：day / ring")},
        {"display values no version of ours writes", [](auto&, auto& p) { p.displayUnitRaw = "fortnight", p.displayStyleRaw = "<b>"; },
         display, QStringLiteral("展示：fortnight / <b>")},
        {"no zone", [](auto&, auto& p) { p.dateTimeZoneID.reset(); }, zone, QStringLiteral("日期时区：旧记录未标注")},
        {"a zone", [](auto&, auto& p) { p.dateTimeZoneID = "Europe/Paris"; }, zone, QStringLiteral("日期时区：Europe/Paris")},
        {"no preset, no image", [](auto&, auto&) {}, imageRow, QStringLiteral("图标：自动匹配")},
        {"a preset", [](auto&, auto& p) { p.presetIconRaw = "gift"; }, imageRow, QStringLiteral("图标：gift")},
        {"an image named but not on this computer", [](auto&, auto& p) { p.iconImageHash = std::string(64, 'a'); },
         imageRow, unavailable},
        {"an older version's icon file not on this computer", [](auto&, auto& p) { p.iconFile = "old.png"; }, imageRow,
         unavailable},
        {"an image 5,000 pixels wide", [](auto& store, auto& p) { holdImage(store, p, pngBytes(5000, 20)); }, imageRow,
         unavailable},
        {"bytes that are no image", [](auto& store, auto& p) { holdImage(store, p, "not a picture"); }, imageRow,
         unavailable},
        {"an image on this computer, kept small", [](auto& store, auto& p) { holdImage(store, p, pngBytes(400, 200)); },
         imageRow, QStringLiteral("image 128×64")},
        {"an image beside a preset", [](auto& store, auto& p) { p.presetIconRaw = "gift", holdImage(store, p, pngBytes(32, 32)); },
         imageRow, QStringLiteral("image 32×32")},
        {"an empty note", [](auto&, auto&) {}, notes, QStringLiteral(" | （无备注） (empty)")},
        {"a note", [](auto&, auto& p) { p.note = "<i>带上红包</i>"; }, notes,
         QStringLiteral("<i>带上红包</i> | <i>带上红包</i>")},
        {"no progress start", [](auto&, auto&) {}, progress, QStringLiteral("none")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the earlier case's group would still come first, and groups()[0] would be
        // the wrong one.
        harness.conflicts.conflictList.clear();
        EventSyncPayload payload = versionOf(dayID);
        c.change(harness.store, payload);
        // The version is copied into the candidate here, so the case's change has to be made
        // before.
        publish({candidateOf(payload)});
        ConflictResolutionModel model(harness.conflicts, harness.store, harness.router);
        ASSERT_EQ(model.groups().size(), 1u);
        ASSERT_EQ(model.groups()[0].versions.size(), 1u);
        const ConflictVersionCardLines& card = model.groups()[0].versions[0];
        // The full version is optional and is dereferenced right below, so its absence has to stop
        // the test.
        ASSERT_TRUE(card.full.has_value());
        EXPECT_EQ(c.line(Shown{card, *card.full, model.imageRow(*card.full)}), c.expected);
    }
}

TEST_F(ConflictResolutionModelTests, AProgressStartIsADateOfTheDaysOwnZone) {
    // The date is New Year's Day so that a wrong zone shows in the year: midnight on 1 January
    // 2026 in Shanghai is 16:00 on 31 December 2025 in UTC, and the text would not contain 2026.
    EventSyncPayload payload = versionOf(dayID);
    // Midnight in Shanghai is still the day before in UTC.
    payload.startDate = testing::shanghaiDate(2026, 1, 1);
    publish({candidateOf(payload)});
    ConflictResolutionModel model(harness.conflicts, harness.store, harness.router);
    const auto& start = model.groups()[0].versions[0].full->progressStart;
    ASSERT_TRUE(start.has_value());
    EXPECT_TRUE(start->startsWith(QStringLiteral("进度起点："))) << start->toStdString();
    EXPECT_TRUE(start->contains(QStringLiteral("2026"))) << start->toStdString();
    // The label ends in a full-width colon, so an ordinary one could only come from a time of day.
    EXPECT_FALSE(start->contains(QStringLiteral(":"))) << "no time: " << start->toStdString();
}

TEST_F(ConflictResolutionModelTests, BadgesAndOriginSayWhoWroteAVersionAndWhetherItIsDeleted) {
    struct Case {
        const char* name;
        std::string device;
        std::function<void(EventSyncPayload&)> change;
        std::vector<QString> badges;
        bool otherDevice;
    };
    // The harness's own device is `this-computer`. Badges have a fixed order, the device before
    // the trash, and a purged version from elsewhere carries the purge badge alone.
    const std::vector<Case> cases{
        {"this computer's", "this-computer", [](auto&) {}, {QStringLiteral("这台电脑")}, false},
        {"another computer's", "other-computer", [](auto&) {}, {}, true},
        {"this computer's, in the trash", "this-computer", [](auto& p) { p.deletedAt = Date(800'000'000); },
         {QStringLiteral("这台电脑"), QStringLiteral("在回收站")}, false},
        {"another computer's, purged", "other-computer", [](auto& p) { p = p.redacted(Date(800'000'000)), p.purged = true; },
         {QStringLiteral("已彻底删除")}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        harness.conflicts.conflictList.clear();
        EventSyncPayload payload = versionOf(dayID);
        // A purge replaces the whole payload by its redacted form, so the change works on a
        // version made anew for each case.
        c.change(payload);
        publish({candidateOf(payload, c.device)});
        ConflictResolutionModel model(harness.conflicts, harness.store, harness.router);
        const ConflictVersionCardLines& card = model.groups()[0].versions[0];
        EXPECT_EQ(card.badges, c.badges);
        EXPECT_TRUE(card.origin.startsWith(QStringLiteral("编辑于 "))) << card.origin.toStdString();
        // Compares both ways: the suffix must be there for another device and must be missing for
        // this one.
        EXPECT_EQ(card.origin.endsWith(QStringLiteral(" · 其他设备")), c.otherDevice) << card.origin.toStdString();
        // The time stands between the two, however the system's locale writes it.
        EXPECT_GT(card.origin.size(), QStringLiteral("编辑于  · 其他设备").size());
    }
}

TEST_F(ConflictResolutionModelTests, DifferencesAreListedAndColourTheDateAndTheNote) {
    EventSyncPayload plain = versionOf(dayID);
    plain.note = "年夜饭";
    EventSyncPayload moved = versionOf(dayID);
    moved.targetDate = testing::shanghaiDate(2027, 2, 7);
    moved.note = "年夜饭在外婆家";
    // Same content as `plain`, yet a candidate of its own with its own revision id, so the second
    // group is a conflict without a visible difference.
    EventSyncPayload sameAgain = versionOf(dayID);
    sameAgain.note = "年夜饭";
    publish({candidateOf(plain), candidateOf(moved)});
    const UUID otherDay = UUID::random();
    // A different day id makes this a second group, found at index 1 since groups keep the order
    // of publishing.
    publish({candidateOf(plain), candidateOf(sameAgain)}, otherDay);
    ConflictResolutionModel model(harness.conflicts, harness.store, harness.router);

    for (const ConflictVersionCardLines& card : model.groups()[0].versions) {
        // The differences belong to the group: both cards get the same list and the same accents,
        // not just the version that moved.
        EXPECT_EQ(card.differences, QStringLiteral("差异：日期与规则、备注"));
        EXPECT_TRUE(card.dateAccent);
        EXPECT_TRUE(card.noteAccent);
    }
    // Versions that differ in nothing the card shows.
    for (const ConflictVersionCardLines& card : model.groups()[1].versions) {
        EXPECT_EQ(card.differences, QString());
        EXPECT_FALSE(card.dateAccent);
        EXPECT_FALSE(card.noteAccent);
    }
}

TEST_F(ConflictResolutionModelTests, ThreeVersionsMakeThreeCardsAndTheConfirmationExpectsAllThree) {
    EventSyncPayload second = versionOf(dayID);
    second.note = "二";
    EventSyncPayload third = versionOf(dayID);
    third.note = "三";
    const ConflictGroup& group = publish({candidateOf(versionOf(dayID)), candidateOf(second), candidateOf(third)});
    // Keeps the ids in the order of the candidates, which is also the order expected of the cards
    // below.
    const std::vector<UUID> ids = group.tipRevisionIDs();
    ConflictResolutionModel model(harness.conflicts, harness.store, harness.router);

    const auto& versions = model.groups()[0].versions;
    ASSERT_EQ(versions.size(), 3u);
    for (std::size_t index = 0; index < 3; ++index) {
        EXPECT_EQ(versions[index].summary.revisionID, ids[index]);
        // Just the final card is marked as last, here index 2 of 3.
        EXPECT_EQ(versions[index].last, index == 2);
    }
    model.startAdoption(dayID, versions[1].summary);
    // The captured set holds the chosen revision along with its two rivals, not merely the ones to
    // be replaced.
    EXPECT_EQ(model.confirmingHeads(), (std::set<UUID>(ids.begin(), ids.end())));
    model.adopt();
    ASSERT_EQ(harness.store.expectedSets.size(), 1u);
    // The store receives the same set beside the chosen id, which lets it compare what the user
    // saw with what is there now.
    EXPECT_EQ(harness.store.expectedSets[0], (std::set<UUID>(ids.begin(), ids.end())));
    EXPECT_EQ(harness.store.writes, std::vector<std::string>{"resolve " + ids[1].uuidString()});
}

TEST_F(ConflictResolutionModelTests, TheConfirmationNamesTheVersionOrWarnsOfAPurge) {
    // Builds a purged version: redacted first, then marked. It has no name left to show, so the
    // warning has to borrow one from another version.
    const auto purgeOf = [this] {
        EventSyncPayload purge = versionOf(dayID).redacted(Date(800'000'000));
        purge.purged = true;
        return purge;
    };
    struct Case {
        const char* name;
        std::vector<EventSyncPayload> versions;
        std::size_t chosen;
        QString message;
    };
    EventSyncPayload renamed = versionOf(dayID, "过年");
    // A live version is announced by its own name. A purge is announced by the first live version
    // in list order: in the third case 过年 stands before 春节 and is named. With purges alone the
    // name stays empty.
    const std::vector<Case> cases{
        {"a live version", {versionOf(dayID), renamed}, 0, QStringLiteral("将以「春节」这个版本为准，并同步到所有设备。")},
        {"the purge beside 春节", {versionOf(dayID), purgeOf()}, 1,
         QStringLiteral("采用这个版本会在所有设备上彻底删除「春节」，且无法撤销。")},
        {"the purge first, the first live version named", {purgeOf(), renamed, versionOf(dayID)}, 0,
         QStringLiteral("采用这个版本会在所有设备上彻底删除「过年」，且无法撤销。")},
        {"nothing but purges", {purgeOf(), purgeOf()}, 1,
         QStringLiteral("采用这个版本会在所有设备上彻底删除「」，且无法撤销。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        harness.conflicts.conflictList.clear();
        std::vector<ConflictCandidate> candidates;
        for (const EventSyncPayload& version : c.versions) candidates.push_back(candidateOf(version));
        publish(candidates);
        ConflictResolutionModel model(harness.conflicts, harness.store, harness.router);
        // Before anything is chosen the message is already well formed, with nothing between the
        // brackets.
        EXPECT_EQ(model.confirmMessage(), QStringLiteral("将以「」这个版本为准，并同步到所有设备。"));
        int opened = 0;
        // Connected before the choice is made, so the count of 1 shows that opening the
        // confirmation signals exactly once.
        QObject::connect(&model, &ConflictResolutionModel::confirmingChanged, [&] { ++opened; });
        model.startAdoption(dayID, model.groups()[0].versions[c.chosen].summary);
        EXPECT_EQ(opened, 1);
        EXPECT_TRUE(model.confirming().has_value());
        EXPECT_EQ(model.confirmMessage(), c.message);
    }
}

TEST_F(ConflictResolutionModelTests, ARefusedAdoptionReachesTheRouterClosesTheAlertAndKeepsTheDay) {
    // Texts the store may refuse with. They are compared in full, so the model must hand them on
    // unchanged.
    const std::vector<std::string> refusals{
        "比较期间又收到新版本，请重新核对候选。",
        "冲突版本已变化，请重新处理",
        "暂时无法确认 iCloud 账号，已暂停同步和修改。请检查网络后重试。",
        "这个版本的图片尚未下载完成，请稍后重试；候选版本会继续保留。",
    };
    for (const std::string& refusal : refusals) {
        SCOPED_TRACE(refusal);
        harness.conflicts.conflictList.clear();
        // Clears the error of the round before, so that the check at the end sees this round's
        // refusal.
        harness.router.setError(std::nullopt);
        EventSyncPayload other = versionOf(dayID);
        other.note = "另一台电脑的";
        publish({candidateOf(versionOf(dayID)), candidateOf(other)});
        ConflictResolutionModel model(harness.conflicts, harness.store, harness.router);
        model.startAdoption(dayID, model.groups()[0].versions[0].summary);

        // A third version arrives while the confirmation is open: the list follows, the
        // confirmation keeps what it captured.
        EventSyncPayload third = versionOf(dayID);
        third.note = "第三个";
        // Changes the published group in place; the model does not see it until announce() below.
        harness.conflicts.conflictList[0].candidates.push_back(candidateOf(third));
        harness.conflicts.announce();
        EXPECT_EQ(model.groups()[0].versions.size(), 3u);
        // The list now has 3 versions but the confirmation still expects the 2 that were there
        // when it was opened. Taking up the third would confirm a version the user had not
        // compared.
        EXPECT_EQ(model.confirmingHeads().size(), 2u);
        EXPECT_EQ(model.confirmMessage(), QStringLiteral("将以「春节」这个版本为准，并同步到所有设备。"));

        harness.store.resolveRefusal = refusal;
        // A refused adoption closes the confirmation just as a successful one does, so another try
        // has to start with a new choice.
        model.adopt();
        EXPECT_EQ(harness.router.error(), QString::fromStdString(refusal));
        EXPECT_FALSE(model.confirming().has_value());
        // Sets add up over the rounds because the store is shared, so the latest one is read. It
        // holds 2 ids and not 3, even though the list had moved on.
        EXPECT_EQ(harness.store.expectedSets.back().size(), 2u);
        EXPECT_EQ(model.groups().size(), 1u);
    }
}

TEST_F(ConflictResolutionModelTests, AdoptingTheLastGroupEmptiesTheListOnceTheConflictsRepublish) {
    EventSyncPayload other = versionOf(dayID);
    other.note = "另一台电脑的";
    publish({candidateOf(versionOf(dayID)), candidateOf(other)});
    ConflictResolutionModel model(harness.conflicts, harness.store, harness.router);
    // Counts from after the model was built, so the first reading of the conflicts is not
    // included.
    int changes = 0;
    QObject::connect(&model, &ConflictResolutionModel::changed, [&] { ++changes; });

    model.startAdoption(dayID, model.groups()[0].versions[1].summary);
    model.adopt();
    EXPECT_EQ(harness.store.writes.size(), 1u);
    EXPECT_EQ(harness.router.error(), std::nullopt);
    EXPECT_FALSE(model.confirming().has_value());
    // The model checks nothing itself: the store's data-changed republishes.
    EXPECT_FALSE(model.isEmpty());
    // Plays the part of the republishing that follows a successful write: the list is emptied and
    // then announced.
    harness.conflicts.conflictList.clear();
    harness.conflicts.announce();
    EXPECT_TRUE(model.isEmpty());
    // The single change comes from announce(); adopting alone raised none, and it did not ask the
    // conflicts to refresh either.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(harness.conflicts.refreshes, 0);
}

TEST_F(ConflictResolutionModelTests, CancellingOrAdoptingWithNothingChosenWritesNothing) {
    publish({candidateOf(versionOf(dayID)), candidateOf(versionOf(dayID, "过年"))});
    ConflictResolutionModel model(harness.conflicts, harness.store, harness.router);
    model.startAdoption(dayID, model.groups()[0].versions[0].summary);
    // Cancelling drops the captured choice, so the adopt() after it finds nothing to pass on and
    // leaves no error.
    model.cancel();
    EXPECT_FALSE(model.confirming().has_value());
    model.adopt();
    EXPECT_TRUE(harness.store.writes.empty());
    EXPECT_TRUE(harness.store.expectedSets.empty());
    EXPECT_EQ(harness.router.error(), std::nullopt);

    // A day gone from the list by the time it is chosen is still asked for, with an empty set.
    const UUID gone = UUID::random();
    // The summary comes from a card that exists, but the group is looked up by the unknown day id,
    // so no revision ids are found. The choice is still open and adopt() goes to the store.
    model.startAdoption(gone, model.groups()[0].versions[0].summary);
    EXPECT_TRUE(model.confirmingHeads().empty());
    model.adopt();
    // This is the first set recorded, which also confirms that the cancelled adoption sent none.
    ASSERT_EQ(harness.store.expectedSets.size(), 1u);
    EXPECT_TRUE(harness.store.expectedSets[0].empty());
}

TEST_F(ConflictResolutionModelTests, AnImageIsDecodedOncePerVersionButAMissingOneIsAskedForAgain) {
    EventSyncPayload pictured = versionOf(dayID);
    holdImage(harness.store, pictured, pngBytes(300, 300));
    // A real PNG and just 20 pixels wide, but its height of 4097 is too much for it to be shown.
    EventSyncPayload oversized = versionOf(dayID);
    holdImage(harness.store, oversized, pngBytes(20, 4097));
    // Names an image for which the store has no bytes, unlike the oversized one, whose bytes are
    // there but refused.
    EventSyncPayload missing = versionOf(dayID);
    missing.iconImageHash = std::string(64, 'b');
    publish({candidateOf(pictured), candidateOf(oversized), candidateOf(missing)});
    ConflictResolutionModel model(harness.conflicts, harness.store, harness.router);
    const auto& versions = model.groups()[0].versions;

    // Three rounds over three versions make 9 requests, as if the card were opened again and
    // again.
    for (int round = 0; round < 3; ++round) {
        EXPECT_TRUE(model.imageRow(*versions[0].full).image.has_value());
        EXPECT_EQ(model.imageRow(*versions[1].full).text, unavailable);
        EXPECT_EQ(model.imageRow(*versions[2].full).text, unavailable);
    }
    // One decode each for the pictured and the oversized version, so a refusal is remembered as
    // well as a result. The missing one adds nothing, as there were no bytes to decode.
    EXPECT_EQ(model.imageCache().decodeCount(), 2);

    // The missing image arrives: the next opening shows it.
    harness.store.images[*missing.iconImageHash] = pngBytes(10, 10);
    EXPECT_TRUE(model.imageRow(*versions[2].full).image.has_value());
    // The third decode belongs to the image that has just arrived. Had its absence been remembered
    // like the oversized refusal, the count would still be 2 and the row would stay unavailable.
    EXPECT_EQ(model.imageCache().decodeCount(), 3);
}

}  // namespace
}  // namespace kelvo
