// The conflict overlay over 200 days of three competing versions each, 100 of them with images, on
// the tests' fake services, offscreen.
#include <benchmark/benchmark.h>

#include <memory>

#include <QApplication>
#include <QBuffer>
#include <QVBoxLayout>

#include "BenchmarkApplication.hpp"
#include "ConflictFixtures.hpp"
#include "Kelvo/Theme/Controls/KPlainButton.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Views/Repair/ConflictResolutionModel.hpp"
#include "Kelvo/Views/Repair/ConflictResolutionView.hpp"
#include "Kelvo/Views/Repair/ConflictVersionCard.hpp"
#include "ViewsHarness.hpp"

namespace kelvo {
namespace {

// Times the conflict overlay's first build and the opening of a version's image, once with an
// empty cache and once with a filled one. A Fixture fills the fake conflict list, and each view
// built on its services shows those groups. The image benchmarks find a pictured card, click its
// disclosure button and check the model's decode count, so a run that took the wrong path reports
// an error instead of a time. Setup and teardown inside the loops run with the timer paused.
constexpr int groupCount = 200;
constexpr int pictureSide = 512;

// A photo-like JPEG at the size the icon store keeps: noise decodes as a photo does, where a flat
// colour would decode at once.
std::string picture(int seed) {
    QImage image(pictureSide, pictureSide, QImage::Format_RGB32);
    // The product wraps at 32 bits, and as the multiplier is odd, different seeds start from
    // different states; seed 0 starts at 1. The pictures are thus repeatable from run to run yet
    // differ from one day to the next.
    quint32 state = static_cast<quint32>(seed) * 2654435761u + 1;
    for (int y = 0; y < pictureSide; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < pictureSide; ++x) {
            state = state * 1664525u + 1013904223u;
            // Red and green are smooth ramps, 0 to 255 over the 512 pixels, and blue is the noise.
            // It takes the top eight bits of the state because the low bits of such a generator
            // repeat after short periods.
            line[x] = qRgb(x / 2, y / 2, static_cast<int>(state >> 24));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes.toStdString();
}

// Every version differs from the others in its date or its note; the even days' last version has
// an image.
void fill(testing::ViewsHarness& harness) {
    for (int index = 0; index < groupCount; ++index) {
        // One ID shared by the three versions is what makes them rivals for the same day.
        const UUID dayID = UUID::random();
        const std::string name = "春节 " + std::to_string(index);
        EventSyncPayload first = testing::versionOf(dayID, name);
        EventSyncPayload second = testing::versionOf(dayID, name);
        second.targetDate = testing::shanghaiDate(2027, 2, 7);
        EventSyncPayload third = testing::versionOf(dayID, name);
        third.note = "年夜饭在外婆家，记得带上给小朋友的红包和两箱水果";
        // Must come before candidateOf(third) below, as it completes the payload that the
        // candidate is made from.
        if (index % 2 == 0) testing::holdImage(harness.store, third, picture(index));
        harness.conflicts.conflictList.emplace_back(
            dayID, std::vector<ConflictCandidate>{testing::candidateOf(first, harness.store.device),
                                                  testing::candidateOf(second), testing::candidateOf(third)});
    }
}

struct Fixture {
    testing::ViewsHarness harness;

    Fixture() {
        benchmarkApplication();
        fill(harness);
    }

    // The environment is installed before a view is added, so the view finds the time zone from
    // the start.
    std::unique_ptr<QWidget> window() const {
        auto window = std::make_unique<QWidget>();
        KEnv env;
        env.timeZone = [] { return *TimeZone::named("Asia/Shanghai"); };
        KEnv::install(window.get(), env);
        window->resize(760, 700);
        return window;
    }
};

// Handling one event can post others, so a single turn may not be enough.
void settleEvents() {
    for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();
}

// The first pictured version's card.
ConflictVersionCard* picturedCard(ConflictResolutionView& view) {
    for (auto* card : view.findChildren<ConflictVersionCard*>(QStringLiteral("versionCard"))) {
        if (card->lines().full && card->lines().full->payload.iconImageHash) return card;
    }
    return nullptr;
}

// The window owns the view through its layout, so the returned pointer is good only until the
// window is destroyed.
ConflictResolutionView* showView(QWidget& window, testing::ViewsHarness& harness) {
    auto* view = new ConflictResolutionView(harness.services);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(view);
    window.show();
    settleEvents();
    return view;
}

void BM_ConflictViewFirstBuild(benchmark::State& state) {
    Fixture fixture;
    for (auto _ : state) {
        auto window = fixture.window();
        auto* view = new ConflictResolutionView(fixture.harness.services);
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(view);
        window->show();
        // One turn only, inside the timing: the first handling of the events that showing the
        // window posted belongs to the build.
        QApplication::processEvents();
        benchmark::DoNotOptimize(view->model().groups().size());
        // Destroying the window, and the events that follow from it, are kept out of the build's
        // time.
        state.PauseTiming();
        window.reset();
        settleEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ConflictViewFirstBuild)->Unit(benchmark::kMillisecond);

// Opening a pictured version in a new view: the image is read and decoded.
void BM_ConflictExpandImageCold(benchmark::State& state) {
    Fixture fixture;
    for (auto _ : state) {
        state.PauseTiming();
        // The image cache is reached through the view's model, so a new view each round is what
        // keeps the opening cold.
        auto window = fixture.window();
        ConflictResolutionView* view = showView(*window, fixture.harness);
        ConflictVersionCard* card = picturedCard(*view);
        state.ResumeTiming();
        card->disclosure()->click();
        QApplication::processEvents();
        state.PauseTiming();
        // Checked with the timer paused; a count of 0 would mean that the timed part ended without
        // a decode, and more than 1 that it did extra work.
        if (view->model().imageCache().decodeCount() != 1) state.SkipWithError("the image was not decoded once");
        window.reset();
        settleEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ConflictExpandImageCold)->Unit(benchmark::kMillisecond);

// Opening it again after it was closed: the decoded image comes from the cache.
void BM_ConflictExpandImageCached(benchmark::State& state) {
    Fixture fixture;
    auto window = fixture.window();
    ConflictResolutionView* view = showView(*window, fixture.harness);
    ConflictVersionCard* card = picturedCard(*view);
    // The first click opens the card and fills the cache, the second closes it, so every timed
    // click below is an opening.
    card->disclosure()->click();
    card->disclosure()->click();
    settleEvents();
    for (auto _ : state) {
        card->disclosure()->click();
        QApplication::processEvents();
        state.PauseTiming();
        card->disclosure()->click();
        settleEvents();
        state.ResumeTiming();
    }
    // The one decode allowed is that of the opening before the loop.
    if (view->model().imageCache().decodeCount() != 1) state.SkipWithError("the image was decoded again");
}
BENCHMARK(BM_ConflictExpandImageCached)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kelvo
