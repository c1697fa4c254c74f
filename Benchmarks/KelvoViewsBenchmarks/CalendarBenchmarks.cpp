// The month calendar at 10,000 days, on the tests' fake services, offscreen.
#include <benchmark/benchmark.h>

#include <memory>

#include <QApplication>
#include <QVBoxLayout>

#include "BenchmarkApplication.hpp"
#include "MixedDays.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Views/Calendar/CalendarViewModel.hpp"
#include "Kelvo/Views/Calendar/EventCalendarView.hpp"
#include "Kelvo/Views/MainWindow/MainWindowModel.hpp"
#include "ViewsHarness.hpp"

namespace kelvo {
namespace {

// Times three calendar costs: building a month's snapshot and cells without a widget, filtering
// while a search is typed, and stepping through months. Each benchmark makes its own Fixture,
// which fills the store and then builds query, model and view, each on the one before. In the two
// benchmarks that use the view, a change goes to the model first and reaches the view through
// Fixture::update. The timed loops never call processEvents, so work the widgets leave to the
// event loop stays out of the figures.
constexpr int dayCount = 10'000;

TimeZone shanghai() { return *TimeZone::named("Asia/Shanghai"); }

// The main window's model in calendar mode on March 2026, and the calendar shown in a window as
// the root shows it.
struct Fixture {
    // The order of the members matters: they are destroyed from the last to the first, so the
    // window and its view go before the model and query they point into, and the harness goes
    // last.
    testing::ViewsHarness harness;
    std::unique_ptr<EventQuery> query;
    std::unique_ptr<MainWindowModel> model;
    std::unique_ptr<QWidget> window;
    // Owned by the window, which becomes its parent through the layout.
    EventCalendarView* view = nullptr;

    Fixture() {
        // Qt needs its application object before the first widget is made.
        benchmarkApplication();
        benchmarks::fillMixedDays(harness, dayCount);
        harness.clock.advance(harness.clock.now(), shanghai(), true);
        harness.defaults.set("mainViewMode", DefaultsValue(std::string("calendar")));
        query = std::make_unique<EventQuery>(harness.store, harness.clock);
        model = std::make_unique<MainWindowModel>(harness.services, *query);
        model->update();
        window = std::make_unique<QWidget>();
        KEnv env;
        env.timeZone = shanghai;
        KEnv::install(window.get(), env);
        MainWindowModel* windowModel = model.get();
        // The binding's lambdas hold a bare model pointer, which stays valid because the model
        // outlives the window.
        view = new EventCalendarView(harness.services,
                                     KBinding<CalendarMonth>::property(
                                         windowModel, [windowModel] { return windowModel->calendarMonth(); },
                                         [windowModel](const CalendarMonth& month) { windowModel->setCalendarMonth(month); },
                                         &MainWindowModel::calendarMonthChanged));
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(view);
        window->resize(900, 700);
        view->apply(model->state().calendar, model->search());
        window->show();
        // Handles the events that showing the window posts, so that they don't fall into the first
        // timed round.
        for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();
    }

    void update() {
        model->update();
        view->apply(model->state().calendar, model->search());
    }
};

void BM_CalendarMonthSnapshotAndCells(benchmark::State& state) {
    Fixture fixture;
    const std::vector<EventReference>& events = fixture.query->events();
    // Stands in for the window model's month; declared before the calendar that is bound to it, so
    // it outlives it.
    KState<CalendarMonth> month(CalendarMonth::make(2026, 3).value());
    CalendarViewModel calendar(fixture.harness.services, month.binding());
    for (auto _ : state) {
        auto snapshot = std::make_shared<const EventCalendarSnapshot>(events, month.get(), "", fixture.harness.clock.now(),
                                                                      fixture.harness.clock.timeZone(), std::nullopt);
        calendar.apply(std::move(snapshot), {});
        benchmark::DoNotOptimize(calendar.cells().back().dayLabel.size());
    }
}
BENCHMARK(BM_CalendarMonthSnapshotAndCells)->Unit(benchmark::kMillisecond);

void BM_CalendarSearchKeystroke(benchmark::State& state) {
    Fixture fixture;
    // Typing "生日" after "", then deleting it: four keystrokes a round.
    const QString typed[] = {QStringLiteral("生"), QStringLiteral("生日"), QStringLiteral("生"), QString()};
    for (auto _ : state) {
        for (const QString& search : typed) {
            // Each round ends on the empty search it began with, so all rounds do the same four
            // changes.
            fixture.model->setSearch(search);
            fixture.update();
        }
        benchmark::DoNotOptimize(fixture.view->cells().size());
    }
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_CalendarSearchKeystroke)->Unit(benchmark::kMillisecond);

void BM_CalendarMonthStep(benchmark::State& state) {
    Fixture fixture;
    for (auto _ : state) {
        const std::optional<CalendarMonth> next = fixture.model->calendarMonth().adding(1, shanghai());
        // December 2030 steps to January 2031, which fails the year test and wraps to January
        // 2026; the run then circles through 60 months.
        fixture.model->setCalendarMonth(next && next->year() < 2031 ? *next : CalendarMonth::make(2026, 1).value());
        fixture.update();
        benchmark::DoNotOptimize(fixture.view->cells().size());
    }
}
BENCHMARK(BM_CalendarMonthStep)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvo
