// The trash overlay at 10,000 trashed days, on the tests' fake services, offscreen.
#include <benchmark/benchmark.h>

#include <memory>

#include <QApplication>
#include <QVBoxLayout>

#include "BenchmarkApplication.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Views/Repair/TrashView.hpp"
#include "ViewsHarness.hpp"

namespace kelvo {
namespace {

constexpr int trashedCount = 10'000;

// Days deleted a minute apart in every repetition, a tenth of them a second row of an earlier day.
void fillTrash(testing::ViewsHarness& harness) {
    const char* names[] = {"妈妈生日", "去海边", "结婚纪念日", "交房租", "Team Party", "爸爸生日", "毕业典礼"};
    const Recurrence recurrences[] = {Recurrence::yearly, Recurrence::none, Recurrence::monthly, Recurrence::weekly};
    ModelContext& context = harness.store.mainContext();
    std::vector<Event> made;
    made.reserve(trashedCount);
    for (int index = 0; index < trashedCount; ++index) {
        const Date target = testing::shanghaiDate(2024 + index % 5, 1 + index % 12, 1 + index % 28);
        // Every tenth day copies the one at half its index, which is already made: 9 takes day 4,
        // and 19 takes day 9, itself a copy of 4, so one day can end up with more than two rows.
        Event event = index % 10 == 9 ? made[static_cast<std::size_t>(index / 2)]
                                      : testing::day(std::string(names[index % 7]) + " " + std::to_string(index), target,
                                                     recurrences[index % 4]);
        // 7919 shares no factor with 10,000, so each minute from 0 to 9,999 comes up once, in
        // scattered order: index 1 gets 7919, index 2 gets 5838. Set after the copy, so a repeated
        // day has a deletion time of its own.
        event.setDeletedAt(testing::shanghaiDate(2026, 1, 1).addingTimeInterval(60.0 * (index * 7919 % trashedCount)));
        made.push_back(event);
        auto row = ModelObject::make(EventEntity::description());
        EventRowMapping::write(event, *row, ImageBytes::included);
        context.insert(row);
    }
    context.save();
}

void settleTurns() {
    for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();
}

void BM_TrashModelRead(benchmark::State& state) {
    benchmarkApplication();
    testing::ViewsHarness harness;
    fillTrash(harness);
    TrashModel model(harness.store, harness.router, harness.clock, harness.defaults);
    for (auto _ : state) {
        // Announced inside the timed part, so a round includes whatever this sets off as well as
        // the refresh.
        harness.clock.dataChanged();
        model.refresh();
        // What a screenful of rows asks for.
        for (std::size_t index = 0; index < 12; ++index) benchmark::DoNotOptimize(model.infoLine(index));
    }
    // Shows how many entries the model made of the 10,000 rows, so the time can be read against
    // them.
    state.counters["listed"] = static_cast<double>(model.ordered().size());
}
BENCHMARK(BM_TrashModelRead)->Unit(benchmark::kMillisecond);

void BM_TrashFirstPaint(benchmark::State& state) {
    benchmarkApplication();
    testing::ViewsHarness harness;
    fillTrash(harness);
    for (auto _ : state) {
        auto window = std::make_unique<QWidget>();
        KEnv env;
        env.timeZone = [] { return *TimeZone::named("Asia/Shanghai"); };
        KEnv::install(window.get(), env);
        auto* view = new TrashView(harness.services);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // Hands the view to the window, so resetting the window below deletes it too.
        layout->addWidget(view);
        window->resize(TrashView::largestWidth, TrashView::largestHeight);
        PaintWatch seen;
        // Installed before the window is shown, so the first paint cannot slip past and leave the
        // loop below waiting forever.
        view->rows()->installEventFilter(&seen);
        window->show();
        while (!seen.painted) QApplication::processEvents();
        benchmark::DoNotOptimize(view->grab());
        // Teardown stays off the clock, and its leftover events are run here rather than in the
        // next round's time.
        state.PauseTiming();
        window.reset();
        settleTurns();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TrashFirstPaint)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvo
