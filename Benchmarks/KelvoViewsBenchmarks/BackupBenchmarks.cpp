// The footer's backup commands at 10,000 days with 200 icons, on the real backup service: what an
// export keeps the main thread busy for, and how long the main thread stalls while an import reads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>

#include "BenchmarkApplication.hpp"
#include "FakeFileDialogs.hpp"
#include "Kelvo/Services/Backup/BackupService.hpp"
#include "Kelvo/Views/List/BackupCommands.hpp"
#include "TemporaryFolder.hpp"
#include "ViewsHarness.hpp"

namespace kelvo {
namespace {

constexpr int dayCount = 10'000;
constexpr int iconCount = 200;

// A photo-like icon that does not compress away.
std::string iconBytes(unsigned seed) {
    QImage image(96, 96, QImage::Format_RGB32);
    std::mt19937 random(seed);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) line[x] = random() | 0xFF000000u;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The real service's export and read; nothing here merges.
class ServiceBackups final : public ViewBackups {
public:
    ServiceBackups(std::filesystem::path icons, const UserDefaults& defaults) : icons_(std::move(icons)), defaults_(defaults) {}

    QFuture<void> exportBackup(const std::vector<std::shared_ptr<ModelObject>>& events,
                               const std::filesystem::path& file) override {
        return BackupService::exportBackup(events, file, {icons_, std::nullopt, defaults_, Clock::now()});
    }
    BackupFile read(const std::filesystem::path& file) const override { return BackupService::read(file); }
    ImportSummary merge(const BackupFile&, bool) override { return {}; }
    void recover(const BackupFile&, bool) override {}
    std::filesystem::path dataFolder() const override { return icons_; }

private:
    std::filesystem::path icons_;
    const UserDefaults& defaults_;
};

struct Fixture {
    testing::TemporaryFolder folder;
    testing::ViewsHarness harness;
    EventQuery query{harness.store, harness.clock};
    MainWindowModel model{harness.services, query};
    ServiceBackups backups{folder.file("Icons"), harness.defaults};
    test::FakeFileDialogs dialogs;
    BackupCommands commands{harness.services, query, model, backups, dialogs};
    std::filesystem::path file = folder.file("days.kelvo-backup");

    Fixture() {
        ModelContext& context = harness.store.mainContext();
        for (int index = 0; index < dayCount; ++index) {
            Event event = testing::day("日子 " + std::to_string(index), testing::shanghaiDate(2026, 1 + index % 12, 1 + index % 28),
                                       index % 2 ? Recurrence::yearly : Recurrence::none, index % 7 ? "" : "记得买蛋糕");
            auto row = ModelObject::make(EventEntity::description());
            EventRowMapping::write(event, *row, ImageBytes::included);
            if (index < iconCount) {
                row->set(EventEntity::iconFile, std::optional<std::string>(event.id().uuidString() + ".png"));
                row->set(EventEntity::iconImageData, std::optional<Blob>(Blob{iconBytes(static_cast<unsigned>(index))}));
            }
            context.insert(row);
        }
        context.save();
        query.reload();
        dialogs.saveAnswer = file;
        dialogs.backupAnswer = file;
    }

    void waitForMessage() {
        while (!model.message() && !harness.router.error()) QApplication::processEvents(QEventLoop::AllEvents, 10);
        model.setMessage(std::nullopt);
    }
};

// The main thread's part of an export: taking the days and building the document; encoding and
// writing happen on a worker, outside the measurement.
void BM_ExportMainThreadPart(benchmark::State& state) {
    benchmarkApplication();
    Fixture fixture;
    for (auto _ : state) {
        fixture.commands.exportBackup();
        state.PauseTiming();
        fixture.waitForMessage();
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(fixture.file));
}
BENCHMARK(BM_ExportMainThreadPart)->Unit(benchmark::kMillisecond)->Iterations(3);

// An import's read and decode, off the main thread: the time until the preview is ready, and the
// longest gap between the ticks of a 10 ms timer meanwhile.
void BM_ImportReadLongestMainThreadStall(benchmark::State& state) {
    benchmarkApplication();
    Fixture fixture;
    fixture.commands.exportBackup();
    fixture.waitForMessage();
    double longestGap = 0;
    for (auto _ : state) {
        QElapsedTimer sinceTick;
        QTimer ticks;
        ticks.setInterval(10);
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, static_cast<double>(sinceTick.restart()));
        });
        fixture.commands.cancelImport();
        sinceTick.start();
        ticks.start();
        fixture.commands.importBackup();
        while (!fixture.commands.importing() && !fixture.harness.router.error())
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        ticks.stop();
        longestGap = std::max(longestGap, static_cast<double>(sinceTick.elapsed()));
    }
    state.counters["longestStallMs"] = longestGap;
}
BENCHMARK(BM_ImportReadLongestMainThreadStall)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace kelvo
