/*
 * Times BackupCodec on a generated backup of 10,000 days: encoding alone, decoding alone, and one
 * after the other. Each benchmark builds the backup before its timed loop, so generating it costs
 * no measured time, and hands its totals to countPerDay at the end. Apart from the random ids, the
 * records depend only on their index, so runs stay comparable.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "KelvoCore/Sync/BackupCodec.hpp"

namespace {

// The largest backup by count: 10,000 days of every kind, each in its own zone, with notes.
kelvo::BackupFile largestBackup() {
    kelvo::BackupFile file;
    file.exportedAt = kelvo::Date::fromSecondsSince1970(1717200000);
    file.settings = std::map<std::string, std::string>{{"appearance", "system"}, {"theme", "paper"}};
    const char* zones[] = {"Asia/Shanghai", "Europe/Berlin", "America/New_York", "UTC"};
    for (int i = 0; i < 10'000; ++i) {
        kelvo::BackupEvent record;
        record.id = kelvo::UUID::random();
        record.name = "日子 " + std::to_string(i);
        record.calendarKind = i % 4 == 3 ? "lunar" : "solar";
        // Noon UTC of a day in 2000-2027, so every zone keeps it inside the range.
        record.targetDate = kelvo::Date::fromSecondsSince1970(946728000.0 + (i % 10'000) * 86400.0);
        // Here `i` is 3, 7, 11 and so on, so only months 4, 8 and 12 and even days occur: 11 gives
        // month 12, day 12.
        if (i % 4 == 3) {
            record.lunarMonth = 1 + i % 12;
            record.lunarDay = 1 + i % 30;
            record.isLeapMonth = false;
        }
        const char* solarRecurrences[] = {"none", "yearly", "monthly:fixedDay"};
        record.recurrence = i % 4 == 3 ? "lunarYearly" : solarRecurrences[i % 3];
        record.reminderEnabled = i % 2 == 0;
        record.reminderHour = 9;
        record.reminderMinute = 30;
        record.reminderAdvanceDays = i % 8;
        record.note = i % 5 == 0 ? "记得买花，提前订餐厅。" : "";
        record.displayUnit = "day";
        record.displayStyle = i % 3 == 0 ? "ring" : "text";
        record.pinned = i == 0;
        record.sortOrder = 0;
        record.createdAt = kelvo::Date::fromSecondsSince1970(1600000000.0 + i * 60.0);
        record.presetIcon = i % 2 == 0 ? std::optional<std::string>("gift") : std::nullopt;
        // The same remainder chooses the calendar, so the lunar days are all in UTC and the solar
        // ones share the other three zones.
        record.dateTimeZoneID = zones[i % 4];
        file.events.push_back(std::move(record));
    }
    return file;
}

// The time per day of the backup, and the bytes handled per second.
void countPerDay(benchmark::State& state, std::size_t days, std::size_t bytes) {
    // The rate is days times iterations over the elapsed time, and inverting it gives seconds per
    // day: 10,000 days in 100 ms are 100,000 days a second, or 10 µs a day.
    state.counters["timePerDay"] = benchmark::Counter(
        static_cast<double>(days), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // The library expects the total over all iterations, while `bytes` is the size of one backup.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_BackupEncode10000Days(benchmark::State& state) {
    const kelvo::BackupFile file = largestBackup();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string encoded = kelvo::BackupCodec::encode(file);
        // Kept outside the loop because the encoded string is gone when its iteration ends.
        bytes = encoded.size();
        benchmark::DoNotOptimize(encoded.data());
    }
    countPerDay(state, file.events.size(), bytes);
}
BENCHMARK(BM_BackupEncode10000Days)->Unit(benchmark::kMillisecond);

void BM_BackupDecode10000Days(benchmark::State& state) {
    const kelvo::BackupFile file = largestBackup();
    // Encoded once, ahead of the loop, so that only decoding is timed.
    const std::string bytes = kelvo::BackupCodec::encode(file);
    for (auto _ : state) benchmark::DoNotOptimize(kelvo::BackupCodec::decode(bytes, kelvo::TimeZone::utc()));
    countPerDay(state, file.events.size(), bytes.size());
}
BENCHMARK(BM_BackupDecode10000Days)->Unit(benchmark::kMillisecond);

// An export read back, as a round trip through the file. Target: under 150 ms for the 10,000 days
// (15 µs a day).
void BM_BackupRound10000Days(benchmark::State& state) {
    const kelvo::BackupFile file = largestBackup();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string encoded = kelvo::BackupCodec::encode(file);
        bytes = encoded.size();
        benchmark::DoNotOptimize(kelvo::BackupCodec::decode(encoded, kelvo::TimeZone::utc()));
    }
    // The encoded size counts once per round, though each round both writes and reads it.
    countPerDay(state, file.events.size(), bytes);
}
BENCHMARK(BM_BackupRound10000Days)->Unit(benchmark::kMillisecond);

}  // namespace
