/*
 * Times publishing 10,000 days for the widgets and rendering one share card. PublishedDays builds
 * the days and their icons once and hands out a new WidgetSync for each iteration. One benchmark
 * runs the publish on a QtScheduler and counts everything until the flush is finished; the other
 * uses WindowThreadScheduler, which stops the clock around background work. The card benchmark
 * passes a painting function and an icon source to ShareCardRenderer. The Qt application has to
 * exist before any of this paints or handles events, so both setups call application() first.
 */
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "Kelvo/Services/Appearance/ThemeStore.hpp"
#include "Kelvo/Services/Publishing/ShareCardRenderer.hpp"
#include "Kelvo/Services/Publishing/WidgetSync.hpp"
#include "Kelvo/Services/Publishing/WidgetSyncNeighbours.hpp"
#include "KelvoCore/Engine/EventShareSnapshot.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoPlatform/ManualScheduler.hpp"
#include "KelvoPlatform/QtScheduler.hpp"

namespace kelvo {
namespace {

// Creates the one application on the first call and returns the same one afterwards. Qt keeps
// using argc and argv while it lives, so they are static too.
QGuiApplication& application() {
    static int argc = 1;
    static char name[] = "KelvoServicesBenchmarks";
    static char* argv[] = {name, nullptr};
    // The benchmarks run without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is chosen in this constructor, so the variable has to be set before it.
    // A value given from outside is kept.
    static QGuiApplication app(argc, argv);
    return app;
}

class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelvo-publish-bench-XXXXXX").string();
        // mkdtemp replaces the six X characters in the string itself, so the path is taken from
        // the pattern only after the call.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TemporaryFolder() {
        // The error code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A rounded 64-point thumbnail of a gradient, as the icon store gives for a photo-like icon.
QImage thumbnail(int seed) {
    QImage image(128, 128, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and the clip keeps the painter out of the corners, so
    // they have to be cleared first.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, 128, 128), 24, 24);
    painter.setClipPath(clip);
    QLinearGradient gradient(0, 0, 128, 128);
    // The seed sets both hues and the circle's radius: seed 42 gives hues 42 and 294 (42 * 7) and
    // a radius of 32 (20 + 12).
    gradient.setColorAt(0, QColor::fromHsv(seed % 360, 160, 220));
    gradient.setColorAt(1, QColor::fromHsv((seed * 7) % 360, 200, 120));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QPen(Qt::white, 6));
    painter.drawEllipse(QPointF(64, 64), 20 + seed % 30, 20 + seed % 30);
    return image;
}

class BenchmarkNeighbours : public WidgetSyncNeighbours {
public:
    std::map<std::string, QImage> pictures;

    std::optional<std::string> startupError() const override { return std::nullopt; }
    bool isPinned(const UUID&) const override { return false; }
    // The returned function looks into pictures through this, so the object has to outlive each
    // publisher that holds it. It ignores the requested size, and the QImage it returns shares its
    // pixels with the stored one, so a lookup copies no image.
    ThumbnailSource thumbnailSource() override {
        return [this](const std::string& iconFile, double, double) -> std::optional<QImage> {
            const auto found = pictures.find(iconFile);
            if (found == pictures.end()) return std::nullopt;
            return found->second;
        };
    }
    ThemeTokens theme(const std::string&, bool dark) const override { return ThemeStore::systemTheme(dark); }
    void observeThemeChanges(QObject*, std::function<void()>) override {}
    bool requiresRestart() const override { return false; }
};

// 10,000 days as the store owner shares them, 300 of them with a custom icon, and a new publisher
// of them for each run, so that no run is skipped as equal to the one before.
class PublishedDays {
public:
    PublishedDays() {
        application();
        auto days = std::make_shared<std::vector<EventReference>>();
        for (int index = 0; index < 10'000; ++index) {
            auto day = std::make_shared<Event>(Date(700'000'000 + index * 3'600.0));
            day->setName("第 " + std::to_string(index) + " 个日子");
            day->setTargetDate(Date(700'000'000 + index * 86'400.0));
            // 304 indexes below 10,000 are multiples of 33, so the size check is what stops at
            // 300; the last day with an icon is 9,867 (299 * 33). The file names are random UUIDs,
            // so each icon gets its own entry.
            if (index % 33 == 0 && neighbours_.pictures.size() < 300) {
                const std::string file = UUID::random().uuidString() + ".png";
                neighbours_.pictures[file] = thumbnail(index);
                day->setIconFile(file);
            }
            days->push_back(std::move(day));
        }
        days_ = std::move(days);
    }

    // The callbacks capture this and the environment is built from members, so this object and the
    // scheduler have to outlive the returned publisher. Each publisher is handed the same shared
    // list of days, not a copy of it.
    std::unique_ptr<WidgetSync> publisher(Scheduler& scheduler) {
        return std::make_unique<WidgetSync>(
            [this] { return days_; }, [this] { return folder_.path(); }, [](const std::string&) {},
            std::vector<std::chrono::milliseconds>{}, [] { return true; },
            WidgetSync::Environment{neighbours_, defaults_, bundle_, scheduler});
    }
    // This has to be the name the publisher writes, since file_size throws when the file is
    // missing.
    std::filesystem::path archiveFile() const { return folder_.path() / "days-v1.json"; }

private:
    TemporaryFolder folder_;
    BenchmarkNeighbours neighbours_;
    WidgetSync::Days days_;
    UserDefaults defaults_;
    const BundleInfo bundle_ = BundleInfo::fromJson(R"({"KelvoWidgetAppGroup": "group.com.kelvo.bench"})");
};

// One publish of 10,000 days, 300 of them with a custom icon: records, icon PNGs, the archive's
// encoding and its atomic write, on whichever threads they run.
void BM_Publish10000DaysWith300Icons(benchmark::State& state) {
    PublishedDays published;
    QtScheduler scheduler;
    std::uintmax_t archiveBytes = 0;
    for (auto _ : state) {
        const std::unique_ptr<WidgetSync> sync = published.publisher(scheduler);
        // The loop below handles events for up to 5 ms at a time until the future is finished.
        // Blocking on the future would keep this thread from running the events queued for it,
        // which the flush may be waiting for.
        QFuture<void> flushed = sync->flushBeforeExit();
        while (!flushed.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!sync->archive()) state.SkipWithError("the publish failed");
        archiveBytes = std::filesystem::file_size(published.archiveFile());
    }
    state.counters["archiveBytes"] = static_cast<double>(archiveBytes);
}
BENCHMARK(BM_Publish10000DaysWith300Icons)->Unit(benchmark::kMillisecond);

// A scheduler whose background work runs outside the benchmark's clock: what is left is the
// window's thread's part of a publish.
class WindowThreadScheduler : public ManualScheduler {
public:
    explicit WindowThreadScheduler(benchmark::State& state) : state_(state) {}
    // Runs the work at once on the calling thread with the clock stopped, then the follow-up with
    // the clock running, and returns a future that is already finished. The follow-up has
    // therefore run before the caller goes on. Call it only inside the benchmark loop while the
    // clock runs, because a pause needs a running timer.
    std::shared_future<void> postInBackground(Task work, Task then) override {
        state_.PauseTiming();
        work();
        state_.ResumeTiming();
        then();
        std::promise<void> done;
        done.set_value();
        return done.get_future().share();
    }

private:
    benchmark::State& state_;
};

// The same publish, timing only the window's thread: neither the background work nor the wait for
// the writer's thread.
void BM_PublishOnTheWindowsThread10000DaysWith300Icons(benchmark::State& state) {
    PublishedDays published;
    WindowThreadScheduler scheduler(state);
    // Lives outside the loop so that the assignment below destroys the previous publisher while
    // the clock is stopped.
    std::unique_ptr<WidgetSync> sync;
    for (auto _ : state) {
        state.PauseTiming();
        sync = published.publisher(scheduler);
        state.ResumeTiming();
        QFuture<void> flushed = sync->flushBeforeExit();
        while (!flushed.isFinished()) {
            QCoreApplication::processEvents();
            // Only the wait is left out. Events that arrive in the meantime are handled by the
            // next processEvents, which is timed.
            state.PauseTiming();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            state.ResumeTiming();
        }
        if (!sync->archive()) state.SkipWithError("the publish failed");
    }
    sync.reset();
}
// The count is fixed because the library otherwise adds iterations until the timed part alone
// fills its minimum time, and the untimed background work would be repeated with each of them.
BENCHMARK(BM_PublishOnTheWindowsThread10000DaysWith300Icons)->Unit(benchmark::kMillisecond)->Iterations(10);

// Until the card view lands: Chinese text, a ring and an icon on a full-card background, in the
// light paper or the dark night palette.
void drawStandInCard(const EventShareSnapshot& snapshot, ShareCardStyle style, bool includeNote,
                     const std::optional<QImage>& customIcon, QPainter& painter, QSizeF size) {
    // Any style other than night gets the paper palette.
    const bool dark = style == ShareCardStyle::night;
    const QColor background(dark ? "#111E32" : "#F6F2E9");
    const QColor accent(dark ? "#A7C8E9" : "#7B6350");
    const QColor ink(dark ? "#F0F2FA" : "#292F30");
    painter.fillRect(QRectF(QPointF(0, 0), size), background);
    if (customIcon) painter.drawImage(QRectF(40, 40, 64, 64), *customIcon);
    QFont title;
    title.setPixelSize(34);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(ink);
    painter.drawText(QRectF(40, 130, size.width() - 80, 50), Qt::AlignLeft, QString::fromStdString(snapshot.name()));
    // The full ring goes first, in the accent color at a fifth of its opacity, so that the
    // progress arc lies on top of it.
    QColor track = accent;
    track.setAlphaF(0.2);
    painter.setPen(QPen(track, 14));
    painter.drawEllipse(QRectF(170, 230, 200, 200));
    painter.setPen(QPen(accent, 14, Qt::SolidLine, Qt::RoundCap));
    // Qt counts angles in sixteenths of a degree from three o'clock, so 90 * 16 starts at the top
    // and a negative span runs clockwise. The extra 16 adds one degree, so a progress of 0 still
    // draws a dot; 0.5 gives -2896, which is 181 degrees.
    painter.drawArc(QRectF(170, 230, 200, 200), 90 * 16, -static_cast<int>(snapshot.progress() * 360 * 16) - 16);
    QFont number;
    number.setPixelSize(72);
    painter.setFont(number);
    painter.setPen(ink);
    painter.drawText(QRectF(170, 230, 200, 200), Qt::AlignCenter,
                     QString::fromStdString(snapshot.result().primaryText()));
    QFont body;
    body.setPixelSize(18);
    painter.setFont(body);
    painter.drawText(QRectF(40, 480, size.width() - 80, 120), Qt::TextWordWrap,
                     QString::fromStdString(snapshot.dateLabel() + " · " + snapshot.relation() +
                                            (includeNote ? " · 一起去看海，记得带上相机和那本没读完的书。" : "")));
}

void BM_RenderShareCardWithChineseTextARingAndAnIcon(benchmark::State& state) {
    application();
    Event day(Date(700'000'000));
    day.setName("结婚十周年纪念日");
    day.setTargetDate(Date(700'000'000 + 200 * 86'400.0));
    const TimeZone zone = *TimeZone::named("Asia/Shanghai");
    // The creation date and the current moment are the same, so the day lies exactly 200 days
    // ahead in every run.
    const EventShareSnapshot snapshot = *EventShareSnapshot::make(day, std::nullopt, Date(700'000'000), zone, zone);
    const QImage icon = thumbnail(42);
    // The icon source ignores the file name it is given and returns the prepared picture, so no
    // icon is loaded or decoded during the timing.
    const ShareCardRenderer renderer(drawStandInCard, [&icon](const std::optional<std::string>&) { return icon; });
    qsizetype pngBytes = 0;
    for (auto _ : state) {
        const RenderedShareCard card = renderer.render(snapshot, ShareCardStyle::paper, true);
        // The card carries its finished PNG, so the encoding is timed along with the painting.
        pngBytes = card.pngData.size();
        benchmark::DoNotOptimize(pngBytes);
    }
    state.counters["pngBytes"] = static_cast<double>(pngBytes);
}
BENCHMARK(BM_RenderShareCardWithChineseTextARingAndAnIcon)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvo
