/*
 * Times two parts of showing days: computing badge models for 10,000 events, and building and
 * painting 1,000 event cards. Both draw on the same generator of varied events and a fixed current
 * date, so the input is the same on every run. The card benchmark needs the application object
 * before it creates its first widget; the badge benchmark runs without one.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "Kelvo/Theme/Days/BadgeModel.hpp"
#include "Kelvo/Theme/Days/KEventCard.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "KelvoCore/Support/CivilDate.hpp"

namespace kelvo {
namespace {

// Midnight in Shanghai, eight hours ahead of UTC: 2026-03-01 becomes 2026-02-28 16:00 UTC.
Date shanghaiDate(int year, int month, int day) {
    return Date::fromSecondsSince1970(static_cast<double>(daysFromCivil(year, month, day) * 86400 - 8 * 3600));
}

// Days of every style and a few repetitions, spread over the years.
std::vector<Event> mixedDays(int count) {
    const Recurrence recurrences[] = {Recurrence::none, Recurrence::yearly, Recurrence::monthly, Recurrence::weekly};
    std::vector<Event> days;
    days.reserve(static_cast<std::size_t>(count));
    for (int index = 0; index < count; ++index) {
        Event event(shanghaiDate(2020, 1, 1));
        event.setName("日子 " + std::to_string(index));
        // Days stop at 28, so the date exists in every month. Index 61 gives 2011-02-06.
        event.setTargetDate(shanghaiDate(2000 + index % 50, 1 + index % 12, 1 + index % 28));
        event.setRecurrence(recurrences[index % 4]);
        // Uses the same remainder as the recurrence, so a given style always comes with the same
        // repetition.
        event.setDisplayStyle(DisplayStyle::allCases()[static_cast<std::size_t>(index % 4)]);
        days.push_back(std::move(event));
    }
    return days;
}

QApplication& application() {
    // QApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "KelvoThemeBenchmarks";
    static char* argv[] = {name, nullptr};
    // The benchmarks run without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

void BM_BadgeModelFor10000Days(benchmark::State& state) {
    const std::vector<Event> days = mixedDays(10'000);
    const TimeZone zone = *TimeZone::named("Asia/Shanghai");
    const Date now = shanghaiDate(2026, 3, 1);
    for (auto _ : state) {
        for (const Event& event : days) benchmark::DoNotOptimize(BadgeModel::make(event, now, zone));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(days.size()));
}
BENCHMARK(BM_BadgeModelFor10000Days)->Unit(benchmark::kMillisecond);

// Building and painting 1,000 regular cards, as a long list does on first show.
void BM_Paint1000RegularCards(benchmark::State& state) {
    application();
    const std::vector<Event> days = mixedDays(1'000);
    QWidget root;
    KEnv env;
    env.timeZone = [] { return *TimeZone::named("Asia/Shanghai"); };
    KEnv::install(&root, env);
    const Date now = shanghaiDate(2026, 3, 1);
    QImage canvas(420, 80, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        for (const Event& event : days) {
            // The card leaves root's children when it is destroyed at the end of each pass, so
            // root does not fill up.
            KEventCard card(event, now, false, &root);
            card.resize(420, card.sizeHint().height());
            // All cards paint over the same canvas, and whatever reaches below its 80 pixels is
            // clipped.
            card.render(&canvas, QPoint(), QRegion(), QWidget::DrawChildren);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(days.size()));
}
BENCHMARK(BM_Paint1000RegularCards)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvo
