/*
 * Builds libraries of 300 generated entries before the timing starts, then times decoding one from
 * its encoded bytes and merging two that hold the same ids.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "KelvoCore/Themes/CustomThemeLibrary.hpp"

namespace {

// A library near the size the key-value store carries: a few hundred themes.
kelvo::CustomThemeLibrary makeLibrary(double time) {
    kelvo::CustomThemeLibrary library;
    for (int i = 0; i < 300; ++i) {
        const std::string id = "theme-" + std::to_string(i);
        kelvo::ThemeTokens theme(id, "主题 " + std::to_string(i), "#F0F4F8", "#E0E8F0", "#102030", "#506070",
                                 "#90A0B0", "#2060A0", "#2060A0", "#A04020", "#D0D8E0", "#FFFFFF", "#D8E6F4",
                                 "#FFFFFF", 10, 18, 1, "none");
        // Every tenth id, 30 of the 300, is stored with no theme, so both forms of entry are
        // covered. Entry i is stamped i seconds after the base time.
        library.update(id, i % 10 == 0 ? std::nullopt : std::optional(theme),
                       kelvo::Date::fromSecondsSince1970(time + i), kelvo::UUID::random());
    }
    return library;
}

void BM_CustomThemeLibraryDecode(benchmark::State& state) {
    const std::string bytes = makeLibrary(1e9).encoded();
    for (auto _ : state) benchmark::DoNotOptimize(kelvo::CustomThemeLibrary::decode(bytes));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_CustomThemeLibraryDecode);

void BM_CustomThemeLibraryMerge(benchmark::State& state) {
    const kelvo::CustomThemeLibrary local = makeLibrary(1e9);
    // Both libraries use the same ids, and each remote stamp is 150 seconds later than the local
    // one for that id.
    const kelvo::CustomThemeLibrary remote = makeLibrary(1e9 + 150);
    for (auto _ : state) benchmark::DoNotOptimize(local.merging(remote));
}
BENCHMARK(BM_CustomThemeLibraryMerge);

}  // namespace
