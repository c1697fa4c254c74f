/*
 * Runs the main window's list on a real store in a folder and watches what a change costs and what
 * it leaves behind. ListOnStore fills the store with three days, mounts the view and gives tests
 * access to rows by name. The first test checks that a change leads to exactly one read and
 * reaches the window; the second compares what the list holds with a query that has just read
 * everything. In both, a step starts from the store the previous one left, so the steps can't be
 * reordered or removed singly.
 */
#include <gtest/gtest.h>

#include <QVBoxLayout>

#include "Kelvo/Services/Appearance/IconStore.hpp"
#include "Kelvo/Services/Store/DataController.hpp"
#include "Kelvo/Services/Sync/PinStore.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Views/MainWindow/EventListView.hpp"
#include "Kelvo/Views/MainWindow/LiveViewServices.hpp"
#include "KelvoPlatform/ModelStore/KelvoSchemas.hpp"
#include "KelvoPlatform/ModelStore/ModelContainer.hpp"
#include "StoreOwnerInFolder.hpp"
#include "ViewsHarness.hpp"

namespace kelvo {
namespace {

using testing::day;
using testing::settle;
using testing::shanghaiDate;

// The main window's list on a real store owner and pin, wired as the application wires them: each
// write ends with the clock's data change, and so does each change of the pin.
struct ListOnStore : testing::ViewsHarness, testing::StoreOwnerInFolder {
    // The callback uses clock, and the base takes defaults. ViewsHarness comes first in the list
    // of bases, so both exist before StoreOwnerInFolder is built.
    ListOnStore() : StoreOwnerInFolder(defaults, [this] { clock.dataChanged(); }) {
        shell.onDataChanged = [this] { clock.dataChanged(); };
        for (const char* name : {"生日", "纪念日", "交房租"}) {
            // These rows go straight into the context and are saved together before the view
            // exists, so they belong to no measured change.
            auto row = ModelObject::make(EventEntity::description());
            EventRowMapping::write(day(name, shanghaiDate(2026, 4, 1)), *row, ImageBytes::included);
            context().insert(row);
        }
        context().save();
        KEnv env;
        env.timeZone = [] { return *TimeZone::named("Asia/Shanghai"); };
        // The zone is installed on the window before the view joins it, so that the view is set up
        // with Shanghai's days already in force.
        KEnv::install(&window, env);
        // Adding the view to the window's layout makes it a child of the window, which then
        // deletes it; this pointer does not own it.
        view = new EventListView(liveServices);
        (new QVBoxLayout(&window))->addWidget(view);
        window.resize(900, 700);
        window.show();
        settle();
    }

    // Finds the first row with exactly this name, or null. The steps use the result without a
    // check, so a name must be one that the steps before have left in the store.
    std::shared_ptr<ModelObject> stored(const std::string& name) {
        for (const auto& row : context().fetch(EventEntity::all())) {
            if (row->get(EventEntity::name) == name) return row;
        }
        return nullptr;
    }
    // Sorting makes the result independent of the list's own order. std::string compares bytes, so
    // expected names are written in UTF-8 order: 交 (E4), 外 (E5), 纪 (E7), 远 (E8).
    std::vector<std::string> listed() {
        std::vector<std::string> names;
        for (const EventReference& listedDay : view->query().events()) names.push_back(listedDay->name());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The order of the members carries the lifetimes: the two adapters come before the services
    // that refer to them, and the services before the window. The window, and the view in it, are
    // thus destroyed first.
    LiveViewStore liveStore{controller};
    LiveViewPins livePins{pinStore};
    ViewServices liveServices = servicesOn(liveStore, livePins);
    QWidget window;
    EventListView* view = nullptr;
};

TEST(MainWindowStoreReadsTests, EachChangeMakesTheListReadTheStoreOnceAndShowWhatItChanged) {
    ListOnStore list;
    struct Step {
        const char* change;
        std::function<void(ListOnStore&)> make;
        std::vector<std::string> listed;
        std::size_t trashed;
        // The pinned day shown above the rows.
        std::optional<std::string> hero;
    };
    // The pin set by the second step stays through the trash and the undo. The hero is therefore
    // 纪念日, then none, then 纪念日 again without a new pin.
    const Step steps[] = {
        {"saving a day from the editor",
         [](ListOnStore& on) {
             const auto row = on.stored("生日");
             // The draft starts from the stored event, so the name is the one thing that differs
             // when it is saved back to the same row.
             EventDraft draft(EventRowMapping::event(*row, ImageBytes::included), *TimeZone::named("Asia/Shanghai"),
                              TimeZone::system(), false);
             draft.setName("外婆生日");
             on.controller.save(draft, row, on.context(), std::nullopt);
         },
         {"交房租", "外婆生日", "纪念日"},
         0,
         std::nullopt},
        {"pinning a day", [](ListOnStore& on) { on.livePins.toggle(on.stored("纪念日")->get(EventEntity::id)); },
         {"交房租", "外婆生日", "纪念日"}, 0, "纪念日"},
        {"moving the pinned day to the trash",
         [](ListOnStore& on) { on.liveStore.remove(on.stored("纪念日"), on.context(), on.undo); },
         {"交房租", "外婆生日"},
         1,
         std::nullopt},
        {"undoing the move", [](ListOnStore& on) { on.undo.undo(); }, {"交房租", "外婆生日", "纪念日"}, 0,
         "纪念日"},
        {"another connection's commit, then the sync's data change",
         [](ListOnStore& on) {
             // A second container on the same file commits without passing through this context,
             // so the list learns of the row from dataChanged(). Without that call there would be
             // no read at all.
             ModelContainer other(KelvoSchemaV8(), std::nullopt,
                                  ModelConfiguration::file(on.account.storeURL()));
             auto row = ModelObject::make(EventEntity::description());
             EventRowMapping::write(day("远方来的", shanghaiDate(2026, 5, 1)), *row, ImageBytes::included);
             other.mainContext().insert(row);
             other.mainContext().save();
             on.clock.dataChanged();
         },
         {"交房租", "外婆生日", "纪念日", "远方来的"},
         0,
         "纪念日"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.change);
        // Taken right before the change, so a redundant second read fails the step even if it
        // yields the same days.
        const int before = list.view->query().generation();
        step.make(list);
        settle();
        EXPECT_EQ(list.view->query().generation() - before, 1) << "reads of the store by the list";
        EXPECT_EQ(list.listed(), step.listed);
        EXPECT_EQ(list.view->query().trashed().size(), step.trashed);
        const ListPage& shown = list.view->model().state().list;
        // The count includes the pinned day above the rows: after pinning, three days are listed
        // and the count is still 3.
        EXPECT_EQ(shown.count, static_cast<int>(step.listed.size())) << "the window shows the change";
        EXPECT_EQ(shown.hero ? std::optional<std::string>(shown.hero->name()) : std::nullopt, step.hero);
    }
}

// What the list holds of each day: enough to tell a stale day from a fresh one.
struct HeldDay {
    UUID id;
    std::string name;
    bool trashed;
    // Compared by address, so a list that kept a day but lost track of its row object differs from
    // a fresh read.
    const ModelObject* row;
    bool operator==(const HeldDay&) const = default;
};

// Live days come first, then the trashed ones, each in the query's order. Comparing two such
// vectors therefore also compares the order of the days.
std::vector<HeldDay> held(EventQuery& query) {
    std::vector<HeldDay> days;
    for (const auto* list : {&query.events(), &query.trashed()}) {
        for (const EventReference& listed : *list) {
            days.push_back({listed->id(), listed->name(), listed->isDeleted(), query.row(listed->id()).get()});
        }
    }
    return days;
}

// GoogleTest prints a failed comparison with this. It leaves out id and row, so days that differ
// in those alone look alike in the message.
std::ostream& operator<<(std::ostream& out, const HeldDay& day) {
    return out << day.name << (day.trashed ? " (trashed)" : "");
}

TEST(MainWindowStoreReadsTests, AfterEveryChangeTheListHoldsWhatAFullReadGivesAndKeepsTheDaysNoSaveWrote) {
    ListOnStore list;
    // Inserts without saving, so that a step decides how many rows go into one save.
    const auto insert = [&list](const Event& event) {
        auto row = ModelObject::make(EventEntity::description());
        EventRowMapping::write(event, *row, ImageBytes::included);
        list.context().insert(row);
        return row;
    };
    // Kept outside the steps because two rows are made from it, and both must carry the same id.
    const Event copied = day("抄来的", shanghaiDate(2026, 6, 1));
    struct Step {
        const char* change;
        std::function<void()> make;
    };
    const Step steps[] = {
        {"a new day", [&] {
             insert(day("新的一天", shanghaiDate(2026, 4, 2)));
             list.context().save();
         }},
        {"a renamed day", [&] {
             list.stored("生日")->set(EventEntity::name, std::string("外婆生日"));
             list.context().save();
         }},
        {"a day moved to the trash", [&] {
             list.stored("交房租")->set(EventEntity::deletedAt, std::optional<Date>(Date(800'000'000)));
             list.context().save();
         }},
        {"a second row of a day, which is no day of its own", [&] {
             // The first row is saved before its copy. The copy has another name but the same id,
             // so it must not appear as a second day.
             insert(copied);
             list.context().save();
             Event copy = copied;
             copy.setName("抄来的副本");
             insert(copy);
             list.context().save();
         }},
        {"the first row of a day naming another one, so that its copy becomes the day", [&] {
             // The save writes the first row alone, yet two days change: that row becomes a day
             // under its new id, and the unwritten copy now stands for the old one. Reading just
             // the written row again would miss the copy.
             list.stored("抄来的")->set(EventEntity::id, UUID::random());
             list.context().save();
         }},
        {"a removed row", [&] {
             list.context().deleteObject(list.stored("新的一天"));
             list.context().save();
         }},
        {"many rows in one save", [&] {
             // All 300 rows share one date, so the order among equal dates has to match a full
             // read too.
             for (int index = 0; index < 300; ++index) {
                 insert(day("批量 " + std::to_string(index), shanghaiDate(2026, 7, 1)));
             }
             list.context().save();
         }},
        {"another connection's commit, then the data change", [&] {
             ModelContainer other(KelvoSchemaV8(), std::nullopt, ModelConfiguration::file(list.account.storeURL()));
             auto row = ModelObject::make(EventEntity::description());
             EventRowMapping::write(day("远方来的", shanghaiDate(2026, 5, 1)), *row, ImageBytes::included);
             other.mainContext().insert(row);
             other.mainContext().save();
             list.clock.dataChanged();
         }},
        {"an unsaved rename, then the data change", [&] {
             // The rename stays unsaved, so the list and the fresh query have to agree on a
             // pending value as well.
             list.stored("外婆生日")->set(EventEntity::name, std::string("还没存"));
             list.clock.dataChanged();
         }},
        {"its rollback, then the data change", [&] {
             // The rollback brings back the name 外婆生日, by which the next step looks the row up.
             list.context().rollback();
             list.clock.dataChanged();
         }},
        {"a save through the store owner", [&] {
             const auto row = list.stored("外婆生日");
             EventDraft draft(EventRowMapping::event(*row, ImageBytes::included), *TimeZone::named("Asia/Shanghai"),
                              TimeZone::system(), false);
             draft.setName("奶奶生日");
             list.controller.save(draft, row, list.context(), std::nullopt);
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.change);
        step.make();
        settle();
        // A new query has nothing to carry over, so it serves as the reference. It is made after
        // settle(), once the list has dealt with the change.
        EventQuery fresh(list.liveStore, list.clock);
        EXPECT_EQ(held(list.view->query()), held(fresh));
    }

    // A save keeps every day it did not write: the same objects, not read again.
    std::vector<EventReference> before = list.view->query().events();
    // `before` is a copy, since the query's own list changes with this save. It also holds on to
    // the old days, so they can be compared with the new list.
    list.stored("奶奶生日")->set(EventEntity::note, std::string("买花"));
    list.context().save();
    settle();
    const std::vector<EventReference>& after = list.view->query().events();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t index = 0; index < after.size(); ++index) {
        // The written day is the one exception: it must show the new note, while the others must
        // still be the same objects.
        if (after[index]->name() == "奶奶生日") {
            EXPECT_EQ(after[index]->note(), "买花");
        } else {
            EXPECT_TRUE(after[index] == before[index]) << after[index]->name() << " was read again";
        }
    }
}

}  // namespace
}  // namespace kelvo
