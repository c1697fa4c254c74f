/*
 * Inserts a new day through the data controller, once with success and three times against an
 * obstacle. Success leaves one event row, one revision with the same name, a context without
 * pending changes and one data-change signal. The obstacles run from a table, each in a fresh
 * world, and must give an exact message while leaving no trace in the context.
 */
#include <gtest/gtest.h>

#include "KelvoCore/Model/EventValidationError.hpp"
#include "WriteTestSupport.hpp"

namespace kelvo {
namespace {

using namespace kelvo::testing;

using DataControllerInsertTests = WriteFixture;

Event newDay(const std::string& name) {
    Event made(Date(WriteWorld::now));
    made.setName(name);
    made.setTargetDate(Date(WriteWorld::now + 86400));
    made.setRecurrence(Recurrence::yearly);
    return made;
}

TEST_F(DataControllerInsertTests, ANewDayIsStoredWithItsFirstRevisionAndOneDataChange) {
    const Event made = newDay("中秋节");
    controller->insert(made, *context);

    const auto rows = context->fetch(EventEntity::all());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front()->get(EventEntity::id), made.id());
    EXPECT_EQ(rows.front()->get(EventEntity::recurrenceRaw), "yearly");
    ASSERT_EQ(history(made.id()).size(), 1u);
    EXPECT_EQ(tip(made.id()).payload()->name, "中秋节");
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(shell.dataChanges, 1);
}

// Whatever stops it, nothing of the day is kept and nobody hears of a change.
TEST_F(DataControllerInsertTests, ARefusedOrFailedInsertKeepsNothing) {
    struct Case {
        const char* label;
        std::function<void(WriteWorld&)> arrange;
        // Left empty where the world's own controller is the one to test. The fallback case needs
        // a second controller, because its error has to be in place when the store is opened.
        std::function<std::unique_ptr<DataController>(WriteWorld&)> owner;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"write guard", [](WriteWorld& f) { f.guard.writeRefusal = "正在核对 iCloud 账号，暂时无法保存。请稍后重试。"; },
         {}, "正在核对 iCloud 账号，暂时无法保存。请稍后重试。"},
        {"failing save", [](WriteWorld& f) { f.failNextSaves(); }, {}, "磁盘已满"},
        {"fallback store", [](WriteWorld& f) { f.guard.error = "无法创建本地数据文件夹。"; },
         [](WriteWorld& f) { return f.open(); }, "数据库尚未恢复：无法创建本地数据文件夹。"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        WriteWorld f;
        test.arrange(f);
        // Runs after arrange, since opening reads the guard error set there. This pointer also
        // keeps the second controller alive while owner and context refer into it.
        std::unique_ptr<DataController> other = test.owner ? test.owner(f) : nullptr;
        DataController& owner = other ? *other : *f.controller;
        // Taken from the chosen owner: a second controller has its own container, and the world's
        // context would say nothing about it.
        ModelContext& context = owner.container().mainContext();
        try {
            owner.insert(newDay("中秋节"), context);
            ADD_FAILURE() << "inserted";
        } catch (const std::exception& error) {
            EXPECT_EQ(std::string(error.what()), test.message);
        }
        EXPECT_EQ(context.fetchCount(EventEntity::all()), 0);
        EXPECT_EQ(context.fetchCount(EventRevisionEntity::all()), 0);
        // Zero rows alone would not be enough, because a change left pending could still be
        // written by the next save.
        EXPECT_FALSE(context.hasChanges());
        EXPECT_EQ(f.shell.dataChanges, 0);
    }
}

}  // namespace
}  // namespace kelvo
