#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "AccountStoreFixture.hpp"
#include "Kelvo/Services/Sync/ContentFingerprintCache.hpp"

namespace kelvo {
namespace {

using namespace benchmarks;

// The sync status's fingerprint over the store of 10,000 days with three revisions each and 1,000
// attachments, after each saved change (untimed), as after a synced change the service reacts to.
void runAfterEachChange(benchmark::State& state, const std::function<void(ModelContext&, int round)>& change) {
    static AccountStore store(3, true);
    const auto controller = store.open();
    ModelContext& context = controller->container().mainContext();
    ContentFingerprintCache cache;
    benchmark::DoNotOptimize(cache.fingerprint(context));
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        change(context, ++round);
        context.save();
        state.ResumeTiming();
        benchmark::DoNotOptimize(cache.fingerprint(context));
    }
}

void BM_ContentFingerprintAfterRenamingOneDayAmong10000(benchmark::State& state) {
    runAfterEachChange(state, [](ModelContext& context, int round) {
        context.fetch(EventEntity::all())[dayCount / 2]->set(EventEntity::name, "改名 " + std::to_string(round));
    });
}
BENCHMARK(BM_ContentFingerprintAfterRenamingOneDayAmong10000)->Unit(benchmark::kMillisecond);

// A deleted row no longer tells its key, so the store's row keys are read once after it.
void BM_ContentFingerprintAfterDeletingOneDayAmong10000(benchmark::State& state) {
    runAfterEachChange(state, [](ModelContext& context, int round) {
        context.deleteObject(context.fetch(EventEntity::all())[static_cast<std::size_t>(round)]);
    });
}
BENCHMARK(BM_ContentFingerprintAfterDeletingOneDayAmong10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvo
