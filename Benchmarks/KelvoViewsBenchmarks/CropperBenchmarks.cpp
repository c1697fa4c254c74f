// The icon cropper's render: the shown square of a 2,048 × 2,048 picture redrawn at 512 × 512 and
// passed through PNG, as "完成" does it.
#include <benchmark/benchmark.h>

#include <QLinearGradient>
#include <QPainter>

#include "BenchmarkApplication.hpp"
#include "Kelvo/Views/Editor/CropSession.hpp"

namespace kelvo {
namespace {

constexpr int pictureSide = 2048;

// A picture with detail everywhere, so the PNG encoder has real work.
QImage photo() {
    QImage image(pictureSide, pictureSide, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient ramp(0, 0, pictureSide, pictureSide);
    ramp.setColorAt(0, QColor(0x4a, 0x90, 0xe2));
    ramp.setColorAt(1, QColor(0xe8, 0x5d, 0x75));
    painter.fillRect(image.rect(), ramp);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int ring = 0; ring < 64; ++ring) {
        painter.setPen(QPen(QColor::fromHsv(ring * 5 % 360, 180, 230), 3));
        painter.drawEllipse(QPointF(pictureSide / 2.0, pictureSide / 2.0), ring * 16.0, ring * 12.0);
    }
    return image;
}

// The fitted picture (the whole square) and the slider's top (a quarter of it).
void BM_CropperRender(benchmark::State& state) {
    benchmarkApplication();
    CropSession session(photo());
    session.fit(CropSession::largestViewport);
    session.setSliderValue(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const auto icon = session.render();
        if (!icon) {
            state.SkipWithError("the render failed");
            break;
        }
        benchmark::DoNotOptimize(icon->constBits());
    }
}
BENCHMARK(BM_CropperRender)->Arg(0)->Arg(CropSession::sliderSteps)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvo
