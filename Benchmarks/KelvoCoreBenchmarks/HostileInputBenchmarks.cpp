/*
 * Measures decoding of backups and widget archives whose text is padded to exactly the size limit
 * of their format. A small valid document is encoded first and filled up with an unknown member,
 * so nearly all the input is structure to be parsed and then ignored. Each run reports the peak of
 * allocated memory beside the time.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "AllocationPeak.hpp"
#include "KelvoCore/Support/Json.hpp"
#include "KelvoCore/Sync/BackupCodec.hpp"
#include "KelvoCore/Themes/ThemeTokens.hpp"
#include "KelvoCore/WidgetArchive/WidgetArchive.hpp"

namespace {

// `document` (a JSON object) with one more member that no reader knows, `[{},{},…]`, grown until
// the text is exactly `size` bytes.
std::string paddedWithIgnoredMember(const std::string& document, std::size_t size) {
    // The document must end in its closing brace and already have a member, because the brace is
    // cut off and a comma follows. The size must leave space for this opening and the two closing
    // characters, as the subtraction below is unsigned.
    std::string text = document.substr(0, document.size() - 1) + ",\"zzPadding\":[{}";
    const std::size_t room = size - text.size() - 2;  // the closing "]}"
    for (std::size_t written = 0; written + 3 <= room; written += 3) text += ",{}";
    // Spaces, which JSON allows before the bracket, fill the zero to two bytes left over. With
    // room for 10, three groups take 9 and one space follows.
    text.append(size - text.size() - 2, ' ');
    return text + "]}";
}

void reportPeak(benchmark::State& state, const kelvo::benchmarks::AllocationPeak& peak, std::size_t bytes) {
    state.counters["peakMiB"] = static_cast<double>(peak.bytes()) / (1024.0 * 1024.0);
    state.counters["peakPerInputByte"] = static_cast<double>(peak.bytes()) / static_cast<double>(bytes);
}

void BM_DecodeHostileBackupAtSizeLimit(benchmark::State& state) {
    kelvo::BackupFile file;
    file.exportedAt = kelvo::Date::fromSecondsSince1970(1717200000);
    const std::string bytes = paddedWithIgnoredMember(kelvo::BackupCodec::encode(file), kelvo::BackupCodec::maxBytes);
    for (auto _ : state) {
        // Made after the input is built and read before it leaves scope, so it brackets the
        // decoding.
        const kelvo::benchmarks::AllocationPeak peak;
        benchmark::DoNotOptimize(kelvo::BackupCodec::decode(bytes, kelvo::TimeZone::utc()));
        reportPeak(state, peak, bytes.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeHostileBackupAtSizeLimit)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DecodeHostileWidgetArchiveAtSizeLimit(benchmark::State& state) {
    const kelvo::WidgetArchive archive({}, kelvo::Date(0), "Asia/Shanghai", "Asia/Shanghai",
                                       kelvo::SortMode::daysAsc, kelvo::ThemeTokens::fallback(),
                                       kelvo::ThemeTokens::fallback());
    const std::string bytes =
        paddedWithIgnoredMember(kelvo::json::writeCompact(archive.toJson()), kelvo::WidgetArchive::sizeLimit);
    for (auto _ : state) {
        const kelvo::benchmarks::AllocationPeak peak;
        benchmark::DoNotOptimize(kelvo::WidgetArchive::decode(bytes));
        reportPeak(state, peak, bytes.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeHostileWidgetArchiveAtSizeLimit)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
