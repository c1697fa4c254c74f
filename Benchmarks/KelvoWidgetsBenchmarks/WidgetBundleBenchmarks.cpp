/*
 * Times what a widget host asks of the bundle: timelines, snapshots, the configuration look-ups
 * and a reload of placed widgets. All benchmarks share one archive, built by whichever runs first,
 * before its timed loop, so writing the file is in no result. Building it points XDG_DATA_HOME at
 * a temporary folder, then writes the archive, then makes the bundle for the same app group; the
 * write must come after the variable is set, or it would go to the user's real data folder.
 * Timelines, snapshots and the reload get a fixed moment and zone, so runs stay comparable.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>
#include <QTemporaryDir>

#include "KelvoWidgetSupport/WidgetArchiveStore.hpp"
#include "KelvoWidgets/Plugin/KelvoWidgetBundle.hpp"
#include "MixedDays.hpp"
#include "WidgetHost.hpp"

namespace {

using kelvo::WidgetBundle;
using kelvo::widgets::KelvoWidgetBundle;

constexpr int dayCount = 10'000;
const char* const appGroup = "group.com.kelvo.benchmarks";

// A 10,000-day archive in the app group of a private XDG_DATA_HOME, and the bundle that reads it
// the way the plug-in does: from the file, afresh at every call.
struct LargeArchive {
    // Declared first, so the folder is there before the bundle and is removed only after the
    // bundle is gone.
    QTemporaryDir folder;
    std::unique_ptr<KelvoWidgetBundle> bundle;
    std::vector<std::string> identifiers;

    LargeArchive() {
        // QCoreApplication keeps references to argc and argv, so they must live as long as it
        // does. The application is static too and finishes construction before the shared archive,
        // so at exit the archive is destroyed first.
        static int argc = 1;
        static char name[] = "KelvoWidgetsBenchmarks";
        static char* argv[] = {name, nullptr};
        static QCoreApplication application(argc, argv);
        ::setenv("XDG_DATA_HOME", folder.path().toLocal8Bit().constData(), 1);
        std::vector<kelvo::WidgetEvent> records;
        for (const kelvo::Event& day : kelvo::benchmarks::mixedDays(dayCount)) {
            // The size is read before the record is added, so it equals the day's index: the flag
            // is true for days 17, 517, 1017 and so on, 20 of the 10,000.
            records.emplace_back(day, records.size() % 500 == 17, 0, std::nullopt);
            // Kept in the order of the records, so a look-up benchmark can pick ids that are in
            // the archive.
            identifiers.push_back(day.id().uuidString());
        }
        kelvo::WidgetArchiveStore::write(
            kelvo::WidgetArchive(std::move(records), kelvo::Date(0), "Asia/Shanghai", "Asia/Shanghai",
                                 kelvo::SortMode::daysAsc, kelvo::ThemeTokens::fallback(), kelvo::ThemeTokens::fallback()),
            kelvo::WidgetArchiveStore::directory(appGroup));
        bundle = std::make_unique<KelvoWidgetBundle>(
            KelvoWidgetBundle::Identity{"com.kelvo.app.widgets", appGroup, "Kelvo"},
            kelvo::widgets::WidgetThemeFiles(QStringLiteral(KELVO_THEMES_FOLDER)));
    }

    // Built at the first call and kept until exit. Callers fetch it ahead of their loop, which
    // keeps the set-up untimed.
    static LargeArchive& shared() {
        static LargeArchive archive;
        return archive;
    }
};

WidgetBundle::Context context(WidgetBundle::Family family) {
    // The clock stands still at 02:15 UTC, 10:15 in Shanghai on the same day, however long a
    // benchmark runs.
    return {false, family, [] { return QDateTime(QDate(2025, 3, 8), QTime(2, 15), Qt::UTC); }, "Asia/Shanghai"};
}

// One timeline as the host asks for it on its GUI thread: the archive read and nine projections.
// It must stay well under a second, the longest the host may stand still.
void BM_TimelineOfTenThousandDays(benchmark::State& state, const char* kind, WidgetBundle::Family family) {
    LargeArchive& archive = LargeArchive::shared();
    for (auto _ : state) {
        benchmark::DoNotOptimize(archive.bundle->timeline(QString::fromLatin1(kind), {}, context(family)));
    }
}
// The second argument is just a label that tells the captured runs apart in the report; the ones
// after it go to the function.
BENCHMARK_CAPTURE(BM_TimelineOfTenThousandDays, day, KelvoWidgetBundle::singleDayKind, WidgetBundle::Family::small)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TimelineOfTenThousandDays, agenda, KelvoWidgetBundle::agendaKind, WidgetBundle::Family::large)
    ->Unit(benchmark::kMillisecond);

// The gallery's preview and a snapshot of a configured day.
void BM_Snapshot(benchmark::State& state, const char* kind) {
    LargeArchive& archive = LargeArchive::shared();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            archive.bundle->snapshot(QString::fromLatin1(kind), {}, context(WidgetBundle::Family::medium)));
    }
}
BENCHMARK_CAPTURE(BM_Snapshot, day, KelvoWidgetBundle::singleDayKind)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Snapshot, agenda, KelvoWidgetBundle::agendaKind)->Unit(benchmark::kMillisecond);

// The configuration dialog's three look-ups, each reading the archive afresh.
void BM_SuggestedEntities(benchmark::State& state) {
    LargeArchive& archive = LargeArchive::shared();
    for (auto _ : state) benchmark::DoNotOptimize(archive.bundle->suggestedEntities());
}
BENCHMARK(BM_SuggestedEntities)->Unit(benchmark::kMillisecond);

void BM_EntitiesMatching(benchmark::State& state) {
    LargeArchive& archive = LargeArchive::shared();
    for (auto _ : state) benchmark::DoNotOptimize(archive.bundle->entitiesMatching(QStringLiteral("日子 12")));
}
BENCHMARK(BM_EntitiesMatching)->Unit(benchmark::kMillisecond);

void BM_EntitiesByIdentifier(benchmark::State& state) {
    LargeArchive& archive = LargeArchive::shared();
    QStringList identifiers;
    // Every hundredth id, from 0 to 9,900, makes 100 ids spread over the whole archive. The list
    // is built once, so the loop times the look-up alone.
    for (std::size_t index = 0; index < archive.identifiers.size(); index += 100) {
        identifiers.append(QString::fromStdString(archive.identifiers[index]));
    }
    for (auto _ : state) benchmark::DoNotOptimize(archive.bundle->entities(identifiers));
}
BENCHMARK(BM_EntitiesByIdentifier)->Unit(benchmark::kMillisecond);

// A reload of every placed widget, as a publish asks for it: two day widgets and two lists.
void BM_HostReloadOfFourWidgets(benchmark::State& state) {
    LargeArchive& archive = LargeArchive::shared();
    // A new folder for each run, so no placements carry over from an earlier one. Declared before
    // the host, it outlives it.
    QTemporaryDir placements;
    // The host gets a plain pointer to the bundle, which the shared archive keeps alive beyond
    // this function.
    kelvo::WidgetHost host({archive.bundle.get()}, kelvo::WidgetPlacementStore(placements.filePath(QStringLiteral("widgets.json"))),
                           {[] { return QDateTime(QDate(2025, 3, 8), QTime(2, 15), Qt::UTC); }, "Asia/Shanghai",
                            [](const QUrl&) {}, false});
    host.start();
    const QString bundle = archive.bundle->bundleIdentifier();
    // Placed before the loop, so adding the widgets is not timed.
    host.addWidget(bundle, QString::fromLatin1(KelvoWidgetBundle::singleDayKind), WidgetBundle::Family::small);
    host.addWidget(bundle, QString::fromLatin1(KelvoWidgetBundle::singleDayKind), WidgetBundle::Family::medium);
    host.addWidget(bundle, QString::fromLatin1(KelvoWidgetBundle::agendaKind), WidgetBundle::Family::medium);
    host.addWidget(bundle, QString::fromLatin1(KelvoWidgetBundle::agendaKind), WidgetBundle::Family::large);
    for (auto _ : state) host.reloadAllTimelines();
}
BENCHMARK(BM_HostReloadOfFourWidgets)->Unit(benchmark::kMillisecond);

}  // namespace
