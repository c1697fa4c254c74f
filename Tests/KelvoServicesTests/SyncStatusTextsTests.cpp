/*
 * Checks the texts and the change detection of the sync status service through its static
 * functions, without starting a service. Error chains and account statuses go in as tables and are
 * compared with the exact Chinese sentences a user reads. The time line needs a fixed locale and a
 * date that reads 14:05 in whatever zone the machine uses. The fingerprint tests work on a saved
 * in-memory store, changing one thing at a time and rolling it back before the next.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unicode/locid.h>

#include "Kelvo/Services/Sync/SyncStatusService.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventAttachmentEntity.hpp"
#include "StoreTestSupport.hpp"

namespace kelvo {
namespace {

using State = SyncStatusService::State;

// Carries no cloud code, so on its own it must end in the general "try again later" sentence.
CloudError fileError() { return CloudError{"NSCocoaErrorDomain", 4, nullptr, {}}; }

// The item's code sits in `partialErrors`, one step below the outer failure. With item 25 the
// quota sentence is expected, while with item 11 the outer code 2 is the one reported.
CloudError partialFailure(int itemCode) {
    CloudError error = CloudError::cloudKit(CloudError::partialFailure);
    error.partialErrors.emplace("record-1", CloudError::cloudKit(itemCode));
    return error;
}

// `depth` errors, each beneath the one before; the innermost is `innermost`, the others file errors.
CloudError chain(int depth, CloudError innermost) {
    // Builds from the inside out. For depth 16 the loop runs 15 times, which puts 15 file errors
    // above `innermost` and makes it the 16th error met from the outside. Depth 1 returns
    // `innermost` as it is.
    CloudError error = std::move(innermost);
    for (int level = 1; level < depth; ++level) {
        CloudError outer = fileError();
        outer.underlying = std::make_shared<const CloudError>(std::move(error));
        error = std::move(outer);
    }
    return error;
}

// Replaces whatever `outer` already had beneath it.
CloudError beneath(CloudError outer, CloudError inner) {
    outer.underlying = std::make_shared<const CloudError>(std::move(inner));
    return outer;
}

TEST(SyncStatusTextsTest, SanitizedGivesAShortReasonForAnyError) {
    struct Case {
        const char* name;
        CloudError error;
        std::string reason;
    };
    // The table fixes two priorities. Codes with a sentence of their own win at any examined
    // depth, so 3 beneath 11 gives the network text. Other cloud codes give the number of the
    // first one met, and the general sentence is left for chains in which no cloud code is found.
    // The last two rows pin the search limit at 16 errors, which also bounds the work on a long
    // chain.
    const std::vector<Case> cases = {
        {"quota in a partial failure's item", partialFailure(25), "iCloud 空间不足"},
        {"ordinary item code: the outer code is met first", partialFailure(11), "iCloud 错误（代码 2）"},
        {"network unavailable", CloudError::cloudKit(3), "网络不可用"},
        {"network failure", CloudError::cloudKit(4), "网络不可用"},
        {"not signed in", CloudError::cloudKit(9), "请在系统设置中登录 iCloud"},
        {"a plain file error", fileError(), "服务暂不可用，请稍后重试"},
        {"a cloud error beneath a file error", beneath(fileError(), CloudError::cloudKit(11)), "iCloud 错误（代码 11）"},
        {"a special code deeper wins over an earlier ordinary one",
         beneath(CloudError::cloudKit(11), CloudError::cloudKit(3)), "网络不可用"},
        {"the 16th error is still examined", chain(16, CloudError::cloudKit(25)), "iCloud 空间不足"},
        {"the 17th error is not", chain(17, CloudError::cloudKit(25)), "服务暂不可用，请稍后重试"},
    };
    for (const Case& test : cases) EXPECT_EQ(SyncStatusService::sanitized(test.error), test.reason) << test.name;
}

// For an undetermined status the error, when there is one, supplies the reason in place of the
// fixed text: code 4 gives the network sentence. The cast value 7 checks that a status without a
// case of its own still gets a readable label.
TEST(SyncStatusTextsTest, AccountStatusesMapToStatesWithTheirLabels) {
    struct Case {
        CloudAccountStatus status;
        std::optional<CloudError> error;
        State state;
        std::string label;
    };
    const std::vector<Case> cases = {
        {CloudAccountStatus::couldNotDetermine, std::nullopt, State::accountUnavailable("无法确定账号状态"),
         "账号不可用：无法确定账号状态"},
        {CloudAccountStatus::couldNotDetermine, CloudError::cloudKit(4), State::accountUnavailable("网络不可用"),
         "账号不可用：网络不可用"},
        {CloudAccountStatus::available, std::nullopt, State::enabled(), "已启用，等待系统调度数据交换"},
        {CloudAccountStatus::restricted, std::nullopt, State::accountUnavailable("此账号的 iCloud 访问受限"),
         "账号不可用：此账号的 iCloud 访问受限"},
        {CloudAccountStatus::noAccount, std::nullopt, State::accountUnavailable("请在系统设置中登录 iCloud"),
         "账号不可用：请在系统设置中登录 iCloud"},
        {CloudAccountStatus::temporarilyUnavailable, std::nullopt,
         State::accountUnavailable("iCloud 暂时不可用，请稍后检查"), "账号不可用：iCloud 暂时不可用，请稍后检查"},
        {static_cast<CloudAccountStatus>(7), std::nullopt, State::accountUnavailable("未知账号状态"),
         "账号不可用：未知账号状态"},
    };
    for (const Case& test : cases) {
        const State state = SyncStatusService::accountState(test.status, test.error);
        EXPECT_EQ(state, test.state) << static_cast<int>(test.status);
        EXPECT_EQ(state.label(), test.label);
    }
}

// Check times are written in the system's locale and zone; this fixes the locale for the test.
class SyncStatusLineTest : public ::testing::Test {
protected:
    // The default locale belongs to the whole process, so it is put back in `TearDown`; otherwise
    // later tests would format in Chinese too.
    void SetUp() override {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale("zh_CN"), status);
    }
    void TearDown() override {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(saved_, status);
    }

    // 14:05 on a day in the system's zone.
    static Date fiveAfterTwo() {
        // Taking off the remainder leaves midnight UTC: 1'718'000'000 − 22'400 = 1'717'977'600.
        // Adding 50'700 seconds gives 14:05 UTC on that day.
        const Date utc = Date::fromSecondsSince1970(1'718'000'000 - 1'718'000'000 % 86'400 + 14 * 3600 + 5 * 60);
        // Shifts the instant so that the local clock shows 14:05. In a zone 8 hours ahead, 28'800
        // seconds come off and the result is 06:05 UTC.
        return utc.addingTimeInterval(-TimeZone::system().secondsFromGMT(utc));
    }

private:
    // Read while the fixture is constructed, before `SetUp` changes the default.
    icu::Locale saved_ = icu::Locale::getDefault();
};

// A check time is appended after the state's label when there is one, but `disabled` drops it. The
// time shown for `lastExchange` comes from the state itself, which is why that row passes no check
// time.
TEST_F(SyncStatusLineTest, TheLineAddsTheCheckTimeToEveryStateButDisabled) {
    const Date checked = fiveAfterTwo();
    struct Case {
        State state;
        std::optional<Date> checkedAt;
        std::string text;
    };
    const std::vector<Case> cases = {
        {State::enabled(), checked, "已启用，等待系统调度数据交换 · 已于 14:05 检查"},
        {State::disabled(), checked, "未启用（或当前以本地副本运行）"},
        {State::enabled(), std::nullopt, "已启用，等待系统调度数据交换"},
        {State::checking(), std::nullopt, "正在检查 iCloud 账号…"},
        {State::exchangeFailure("网络不可用"), std::nullopt, "云端交换未完成：网络不可用"},
        {State::lastExchange(checked), std::nullopt, "最近与云端交换成功：14:05"},
        {State::accountUnavailable("此账号的 iCloud 访问受限"), checked, "账号不可用：此账号的 iCloud 访问受限 · 已于 14:05 检查"},
    };
    for (const Case& test : cases) EXPECT_EQ(SyncStatusService::displayText(test.state, test.checkedAt), test.text);
}

// A store with a day, its history and an attachment, on which single changes are made.
class ContentFingerprintTest : public ::testing::Test {
public:
    void SetUp() override {
        second.setName("另一个日子");
        firstRow = testing::insertDay(context(), first);
        testing::insertDay(context(), second);
        revision = testing::insertRevision(context(), testing::revisionOf(testing::payloadOf(first), Date(700'000'000)));
        attachment = ModelObject::make(EventAttachmentEntity::description());
        // The hash is stored apart from the bytes. The case that replaces only `content` leaves
        // this hash alone, so the fingerprint has to react to the bytes themselves.
        attachment->set(EventAttachmentEntity::contentHash, EventSyncPayload::imageHash("picture"));
        attachment->set(EventAttachmentEntity::content, Blob{"picture"});
        context().insert(attachment);
        // `rollback` returns to this saved state, so everything above has to be in it.
        context().save();
    }

    // Public along with the data below, because the cases reach the fixture through a
    // `ContentFingerprintTest&`. Protected members could not be used that way from the class a
    // test derives.
    ModelContext& context() { return store->mainContext(); }
    std::int64_t fingerprint() { return SyncStatusService::contentFingerprint(context()); }

    std::unique_ptr<ModelContainer> store = testing::memoryStore();
    Event first = testing::day(UUID::random());
    Event second = testing::day(UUID::random());
    std::shared_ptr<ModelObject> firstRow;
    std::shared_ptr<ModelObject> revision;
    std::shared_ptr<ModelObject> attachment;
};

TEST_F(ContentFingerprintTest, EverySyncedChangeMovesTheFingerprint) {
    struct Case {
        const char* name;
        std::function<void(ContentFingerprintTest&)> change;
    };
    const std::vector<Case> cases = {
        {"a day moved to the trash", [](auto& test) { test.firstRow->set(EventEntity::deletedAt, std::optional<Date>(Date(900'000'000))); }},
        {"a day renamed", [](auto& test) { test.firstRow->set(EventEntity::name, std::string("新名字")); }},
        {"a day added", [](auto& test) { testing::insertDay(test.context(), testing::day(UUID::random())); }},
        {"a day removed", [](auto& test) { test.context().deleteObject(test.firstRow); }},
        {"a revision resolved", [](auto& test) { test.revision->set(EventRevisionEntity::resolvedRaw, std::string("resolved")); }},
        {"a revision's payload", [](auto& test) { test.revision->set(EventRevisionEntity::payloadData, Blob{"{}"}); }},
        {"a revision added",
         [](auto& test) {
             testing::insertRevision(test.context(), testing::revisionOf(testing::payloadOf(test.second), Date(700'000'001)));
         }},
        {"an attachment's bytes", [](auto& test) { test.attachment->set(EventAttachmentEntity::content, Blob{"other"}); }},
        {"an attachment removed", [](auto& test) { test.context().deleteObject(test.attachment); }},
    };
    const std::int64_t before = fingerprint();
    for (const Case& test : cases) {
        // The change is not saved, so the fingerprint must take account of pending changes in the
        // context.
        test.change(*this);
        EXPECT_NE(fingerprint(), before) << test.name;
        context().rollback();
        // Stops the test here if the rollback did not restore the content, since each later case
        // would be compared with a wrong starting value.
        ASSERT_EQ(fingerprint(), before) << test.name;
    }
}

// The fixture inserts first day, second day, revision, attachment; this store receives equal
// content in exactly the reverse order. A fingerprint that depended on the order of rows would
// differ.
TEST_F(ContentFingerprintTest, TheOrderRowsWereStoredInDoesNotMatter) {
    auto reordered = testing::memoryStore();
    ModelContext& other = reordered->mainContext();
    auto copiedAttachment = ModelObject::make(EventAttachmentEntity::description());
    copiedAttachment->set(EventAttachmentEntity::contentHash, attachment->get(EventAttachmentEntity::contentHash));
    copiedAttachment->set(EventAttachmentEntity::content, Blob{"picture"});
    other.insert(copiedAttachment);
    // Read back from the stored row, so that both stores hold the same revision and only the order
    // differs.
    testing::insertRevision(other, EventRevisionRowMapping::revision(*revision));
    testing::insertDay(other, second);
    testing::insertDay(other, first);
    other.save();

    EXPECT_EQ(SyncStatusService::contentFingerprint(other), fingerprint());
}

}  // namespace
}  // namespace kelvo
