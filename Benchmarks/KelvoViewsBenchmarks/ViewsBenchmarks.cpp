// The main window's list at 10,000 days, on the tests' fake services, offscreen.
#include <benchmark/benchmark.h>

#include <memory>

#include <QApplication>
#include <QScrollBar>
#include <QVBoxLayout>

#include "BenchmarkApplication.hpp"
#include "MixedDays.hpp"
#include "Kelvo/Theme/Containers/KScrollView.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Views/List/EventListRows.hpp"
#include "Kelvo/Views/List/ListPageView.hpp"
#include "Kelvo/Views/MainWindow/EventListView.hpp"
#include "ViewsHarness.hpp"

namespace kelvo {
namespace {

constexpr int dayCount = 10'000;

// The window is declared after the harness and so destroyed before it: views the window owns go
// while the services they were given still exist.
struct Fixture {
    testing::ViewsHarness harness;
    std::unique_ptr<QWidget> window;

    Fixture() {
        // Qt needs the application before the first QWidget is made.
        benchmarkApplication();
        benchmarks::fillMixedDays(harness, dayCount);
        window = std::make_unique<QWidget>();
        KEnv env;
        env.timeZone = [] { return *TimeZone::named("Asia/Shanghai"); };
        KEnv::install(window.get(), env);
        window->resize(900, 700);
    }
};

// Several passes, so that work posted by one can still run in the next.
void settleEvents() {
    for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();
}

// Times one edited day on its way from the save through the model to the page's row offsets. The
// window is never shown, so no painting is included.
void BM_ModelUpdateAfterStoreChange(benchmark::State& state) {
    Fixture fixture;
    EventQuery query(fixture.harness.store, fixture.harness.clock);
    MainWindowModel model(fixture.harness.services, query);
    // The page has a parent but lives on the stack. Declared after the fixture, it is destroyed
    // first and leaves its parent, so the window does not delete it again.
    ListPageView page(ListPageView::Actions{}, fixture.window.get());
    page.resize(900, 600);
    auto changed = fixture.harness.store.mainContext().fetch(EventEntity::all()).front();
    int edit = 0;
    for (auto _ : state) {
        // The counter gives a new name each round, so no save meets the value already stored.
        changed->set(EventEntity::name, "改过的日子 " + std::to_string(++edit));
        fixture.harness.store.mainContext().save();
        model.update();
        page.apply(model.state().list, fixture.harness.clock.now(), std::nullopt, *TimeZone::named("Asia/Shanghai"));
        benchmark::DoNotOptimize(page.rows()->offsets().back());
    }
}
BENCHMARK(BM_ModelUpdateAfterStoreChange)->Unit(benchmark::kMillisecond);

void BM_SearchKeystroke(benchmark::State& state) {
    Fixture fixture;
    EventQuery query(fixture.harness.store, fixture.harness.clock);
    MainWindowModel model(fixture.harness.services, query);
    ListPageView page(ListPageView::Actions{}, fixture.window.get());
    page.resize(900, 600);
    const TimeZone shanghai = *TimeZone::named("Asia/Shanghai");
    // Typing "生日" after "", then deleting it: four keystrokes a round.
    const QString typed[] = {QStringLiteral("生"), QStringLiteral("生日"), QStringLiteral("生"), QString()};
    for (auto _ : state) {
        // The last search is empty, so every round starts from the full list. In between, two of
        // the seven sample names contain the typed text, 2,857 of the 10,000 days.
        for (const QString& search : typed) {
            model.setSearch(search);
            model.update();
            page.apply(model.state().list, fixture.harness.clock.now(), std::nullopt, shanghai);
        }
        benchmark::DoNotOptimize(page.rows()->offsets().back());
    }
    // The reported time is for a round of four, the item rate for single keystrokes: a round of 20
    // ms gives 200 a second.
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

void BM_ScrollTopToBottomAPageAtATime(benchmark::State& state) {
    Fixture fixture;
    auto* view = new EventListView(fixture.harness.services);
    auto* layout = new QVBoxLayout(fixture.window.get());
    layout->addWidget(view);
    // Shown and settled first, so the scroll bar has its range before the loop reads it; with a
    // maximum of 0 nothing would scroll.
    fixture.window->show();
    settleEvents();
    QScrollBar* bar = view->listPage()->scroll()->verticalScrollBar();
    std::int64_t pages = 0;
    for (auto _ : state) {
        bar->setValue(0);
        while (bar->value() < bar->maximum()) {
            // The bar clamps at its maximum, which ends the loop: with a maximum of 1000 and a
            // page of 300 it stops at 300, 600, 900 and 1000, four pages.
            bar->setValue(bar->value() + bar->pageStep());
            ++pages;
        }
    }
    // Divided by the number of rounds, so it reads as pages in one pass down the list.
    state.counters["pages"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ScrollTopToBottomAPageAtATime)->Unit(benchmark::kMillisecond);

void BM_FirstPaint(benchmark::State& state) {
    Fixture fixture;
    for (auto _ : state) {
        auto window = std::make_unique<QWidget>();
        // Takes over the fixture's environment, so each new window has the same time zone without
        // building it again.
        KEnv::install(window.get(), KEnv::of(fixture.window.get()));
        window->resize(900, 700);
        auto* view = new EventListView(fixture.harness.services);
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(view);
        PaintWatch watch;
        view->listPage()->rows()->installEventFilter(&watch);
        window->show();
        while (!watch.painted) QApplication::processEvents();
        state.PauseTiming();
        window.reset();
        settleEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstPaint)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvo
