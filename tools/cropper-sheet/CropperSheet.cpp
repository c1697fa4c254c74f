// Renders the icon cropper to PNG files: CropperSheet <folder>.
#include <functional>

#include <QApplication>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>

#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Views/Editor/IconCropperView.hpp"
#include "ViewsHarness.hpp"

namespace kelvo::croppersheet {
namespace {

// A landscape: sky, sun, hills; 1600 × 1000 so the fit leaves room to pan sideways.
QImage landscape() {
    // A gradient sky covers the whole picture first, and the sun and hills are painted over it in
    // that order.
    QImage image(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 1000);
    sky.setColorAt(0, QColor(0x4a, 0x90, 0xe2));
    sky.setColorAt(1, QColor(0xf5, 0xd0, 0x8a));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xff, 0xc8, 0x3d));
    painter.drawEllipse(QPointF(1100, 330), 150, 150);
    painter.setBrush(QColor(0x3f, 0x8f, 0x4f));
    // The hills are ellipses centred below the picture's lower edge, so just their tops show: 1100
    // - 380 puts this crest at y = 720, and 1150 - 360 puts the next one at 790.
    painter.drawEllipse(QPointF(400, 1100), 700, 380);
    painter.setBrush(QColor(0x2c, 0x6e, 0x3c));
    painter.drawEllipse(QPointF(1300, 1150), 650, 360);
    return image;
}

// A round badge on a transparent square: the backdrop shows around it.
QImage badge() {
    QImage image(800, 800, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before painting; without this the area
    // around the badge would not be reliably transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xe8, 0x5d, 0x75));
    painter.drawEllipse(QPointF(400, 400), 300, 300);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(400, 400), 120, 120);
    return image;
}

void zoomAndDrag(IconCropperView& view) {
    // Multiplying before dividing matters in integers: a maximum of 100 gives 60, while 6 / 10
    // alone would be 0. The zoom comes first, so the drag acts on the enlarged picture.
    view.zoom()->setValue(view.zoom()->maximum() * 6 / 10);
    QWidget* viewport = view.viewport();
    const QPoint start = viewport->rect().center();
    QTest::mousePress(viewport, Qt::LeftButton, {}, start);
    // The moves go in quarters of the offset, (-10, 15), (-20, 30), (-30, 45) and (-40, 60), so
    // the last one ends where the button is released.
    for (int step = 1; step <= 4; ++step) QTest::mouseMove(viewport, start + QPoint(-40, 60) * step / 4);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, start + QPoint(-40, 60));
}

struct Scene {
    const char* name;
    std::function<QImage()> picture;
    QSizeF available;
    // Runs on the shown view before the grab; left empty for a picture of the view as it opens.
    std::function<void(IconCropperView&)> act;
};

const std::vector<Scene> scenes{
    {"fitted", landscape, QSizeF(700, 600), {}},
    {"zoomed-and-dragged", landscape, QSizeF(700, 600), zoomAndDrag},
    {"transparent-small-room", badge, QSizeF(700, 340), {}},
};

void render(const Scene& scene, bool dark, const QDir& folder) {
    QWidget window;
    KEnv env;
    env.dark = dark;
    env.overlayAvailableSize = scene.available;
    KEnv::install(&window, env);
    // The layout below makes the view a child of the window, which deletes it when this call
    // returns.
    auto* view = new IconCropperView(scene.picture(), [](const QImage&) {}, [] {});
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    window.show();
    testing::settle();
    if (scene.act) scene.act(*view);
    testing::settle();
    // The window is fitted after the action and settled again, so the grab has the final layout.
    window.adjustSize();
    testing::settle();
    const QString file = folder.filePath(QStringLiteral("cropper-%1-%2.png")
                                             .arg(QString::fromLatin1(scene.name), dark ? QStringLiteral("dark") : QStringLiteral("light")));
    window.grab().save(file);
}

}  // namespace
}  // namespace kelvo::croppersheet

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("cropper-sheet"));
    folder.mkpath(QStringLiteral("."));
    for (const auto& scene : kelvo::croppersheet::scenes) {
        for (const bool dark : {false, true}) kelvo::croppersheet::render(scene, dark, folder);
    }
    return 0;
}
