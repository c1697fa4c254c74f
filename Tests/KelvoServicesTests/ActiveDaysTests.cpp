#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

#include "Kelvo/Services/Store/ActiveDays.hpp"
#include "KelvoPlatform/ModelStore/ModelConfiguration.hpp"
#include "StoreTestSupport.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

// The shared days over a store file that a second connection can also write, counting the reads.
class ActiveDaysTest : public ::testing::Test {
public:
    testing::TemporaryFolder folder;
    std::filesystem::path file = folder.path() / "default.store";
    ModelContainer store{KelvoSchemaV8(), std::nullopt, ModelConfiguration::file(file)};
    ModelContext& context = store.mainContext();
    int reads = 0;
    bool readFails = false;
    ActiveDays days{context, [this](ModelContext& from) {
                        ++reads;
                        if (readFails) throw std::runtime_error("unreadable");
                        std::vector<EventReference> active;
                        for (const auto& row : from.fetch(EventEntity::notDeleted())) {
                            active.push_back(std::make_shared<const Event>(EventRowMapping::event(*row, ImageBytes::omitted)));
                        }
                        return active;
                    }};

    void addDay() {
        testing::insertDay(context, testing::day(UUID::random()));
        context.save();
    }
};

TEST_F(ActiveDaysTest, IsReadOncePerChangeOfTheStoreAndSharedByEveryReader) {
    addDay();
    const struct {
        const char* between;
        std::function<void(ActiveDaysTest&)> change;
        bool readsAgain;
    } cases[] = {
        {"nothing", [](ActiveDaysTest&) {}, false},
        {"a save with nothing changed", [](ActiveDaysTest& test) { test.context.save(); }, false},
        {"a save through the context", [](ActiveDaysTest& test) { test.addDay(); }, true},
        {"a commit of another connection",
         [](ActiveDaysTest& test) {
             ModelContainer other(KelvoSchemaV8(), std::nullopt, ModelConfiguration::file(test.file));
             testing::insertDay(other.mainContext(), testing::day(UUID::random()));
             other.mainContext().save();
         },
         true},
        {"a trashed day",
         [](ActiveDaysTest& test) {
             test.context.fetch(EventEntity::notDeleted()).front()->set(EventEntity::deletedAt,
                                                                         std::optional<Date>(Date(900'000'000)));
             test.context.save();
         },
         true},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.between);
        const ActiveDays::Days before = days.current();
        const std::uint64_t generation = days.generation();
        EXPECT_EQ(days.current().get(), before.get()) << "a second reader shares the first one's days";
        const int readsBefore = reads;
        item.change(*this);
        const ActiveDays::Days after = days.current();
        EXPECT_EQ(reads - readsBefore, item.readsAgain ? 1 : 0);
        EXPECT_EQ(after.get() == before.get(), !item.readsAgain);
        EXPECT_EQ(days.generation() != generation, item.readsAgain);
        EXPECT_EQ(after->size(), context.fetch(EventEntity::notDeleted()).size());
    }
}

TEST_F(ActiveDaysTest, UnsavedChangesAreSeenAndNeverKept) {
    addDay();
    days.current();
    testing::insertDay(context, testing::day(UUID::random()));
    EXPECT_EQ(days.current()->size(), 2u) << "fetches see the unsaved day";
    context.rollback();
    EXPECT_EQ(days.current()->size(), 1u) << "a rollback leaves no stale days behind";
    EXPECT_EQ(reads, 3);
}

TEST_F(ActiveDaysTest, AFailedReadIsMadeAgainAtTheNextCall) {
    addDay();
    readFails = true;
    EXPECT_THROW(days.current(), std::runtime_error);
    readFails = false;
    EXPECT_EQ(days.current()->size(), 1u);
    EXPECT_EQ(reads, 2);
}

}  // namespace
}  // namespace kelvo
