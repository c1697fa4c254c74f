// Opening the day editor and typing in its name over a store of 10,000 days.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <QApplication>

#include "BenchmarkApplication.hpp"
#include "FakeFileDialogs.hpp"
#include "Kelvo/Services/Shell/AppClock.hpp"
#include "Kelvo/Views/Editor/EventEditorView.hpp"
#include "KelvoCore/Model/Event.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRowMapping.hpp"
#include "KelvoPlatform/SystemEvents/SystemEvents.hpp"
#include "KelvoPlatform/UserDefaults.hpp"

namespace kelvo {
namespace {

// Times making an editor for an existing day and changing the name in an open one. Both benchmarks
// share one StoreOfDays, an in-memory EditorServices that is filled once and that the editor reads
// its day and the existing names from. Its save does nothing, so the rows stay the same from round
// to round and the benchmarks can run in either order.
constexpr int storeSize = 10'000;
const Date now(800'000'000);

TimeZone shanghai() { return *TimeZone::named("Asia/Shanghai"); }

// Days in memory, as the store's rows; the duplicate check reads every name at each change.
class StoreOfDays : public EditorServices {
public:
    StoreOfDays() : clock_(now, shanghai(), defaults_, events_) {
        for (int index = 0; index < storeSize; ++index) {
            Event day(now);
            day.setName("日子 " + std::to_string(index));
            // Days lie 86,400 seconds apart, so the last one falls 9,999 days after the first.
            day.setTargetDate(Date(now.timeIntervalSinceReferenceDate() + index * 86'400.0));
            auto row = ModelObject::make(EventEntity::description());
            EventRowMapping::write(day, *row, ImageBytes::included);
            rows.push_back(row);
        }
    }
    AppClock& clock() override { return clock_; }
    TimeZone timeZone() const override { return shanghai(); }
    TimeZone systemTimeZone() const override { return shanghai(); }
    // Scans from the front, so the cost grows with the row's position; null when no row has the
    // ID.
    std::shared_ptr<ModelObject> event(const UUID& eventID) override {
        for (const auto& row : rows) {
            if (row->get(EventEntity::id) == eventID) return row;
        }
        return nullptr;
    }
    // Keeps nothing between calls: each one passes over all 10,000 rows and builds a new index.
    std::shared_ptr<const ExistingNames> existingNames() override {
        std::vector<ExistingDay> days;
        days.reserve(rows.size());
        for (const auto& row : rows) days.push_back({row->get(EventEntity::id), row->get(EventEntity::name)});
        return std::make_shared<const ExistingNames>(days);
    }
    bool isPinned(const UUID&) const override { return false; }
    void requireSupportedHistory(const UUID&) override {}
    void save(const EventDraft&, const std::shared_ptr<ModelObject>&, const std::optional<QImage>&) override {}
    // Answers before it returns, so no event loop is needed.
    void requestAuthorization(std::function<void(bool)> answer) override { answer(true); }

    std::vector<std::shared_ptr<ModelObject>> rows;

private:
    // Declared before the clock, whose constructor takes references to both; members are built in
    // this order.
    UserDefaults defaults_;
    SystemEvents events_;
    AppClock clock_;
};

EditorRoute routeTo(const UUID& eventID) {
    EditorRoute route;
    route.eventID = eventID;
    return route;
}

// Built at the first call, which both benchmarks make before their loops, so filling it is not
// timed.
StoreOfDays& store() {
    static StoreOfDays days;
    return days;
}

void BM_OpenTheEditorOfADay(benchmark::State& state) {
    benchmarkApplication();
    StoreOfDays& days = store();
    // The middle row, so finding the day reads about half the store.
    const UUID eventID = days.rows[storeSize / 2]->get(EventEntity::id);
    test::FakeFileDialogs dialogs;
    for (auto _ : state) {
        // The editor is destroyed at the end of each round, so the time covers closing it as well
        // as making it.
        std::unique_ptr<EventEditorView> editor(makeEventEditor(routeTo(eventID), days, dialogs, [] {}));
        benchmark::DoNotOptimize(editor.get());
    }
}
BENCHMARK(BM_OpenTheEditorOfADay)->Unit(benchmark::kMillisecond);

void BM_OneKeystrokeInTheName(benchmark::State& state) {
    benchmarkApplication();
    StoreOfDays& days = store();
    test::FakeFileDialogs dialogs;
    std::unique_ptr<EventEditorView> editor(
        makeEventEditor(routeTo(days.rows.front()->get(EventEntity::id)), days, dialogs, [] {}));
    // Flipping between two names makes every edit a real change. The edited day is "日子 0", and
    // both names belong to other rows, 12 and 1, so each round has a duplicate to find.
    bool longer = false;
    for (auto _ : state) {
        longer = !longer;
        editor->model().edit([longer](EventDraft& draft) { draft.setName(longer ? "日子 12" : "日子 1"); });
    }
}
BENCHMARK(BM_OneKeystrokeInTheName)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvo
