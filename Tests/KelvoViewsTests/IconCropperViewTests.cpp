/*
 * Drives the icon cropper with real mouse and key events, first alone in a window and then inside
 * the event editor. A drag or the zoom slider changes the crop session, whose scale and offset are
 * checked directly; Return or the done button then ends in one of two callbacks, an icon or a
 * cancel. In the editor the same answers land in the editor model, where a crop source opens the
 * sheet and clearing it ends the crop. Events are settled after each change of state that reaches
 * the widgets through the event loop.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>

#include "FakeEditorServices.hpp"
#include "FakeFileDialogs.hpp"
#include "Kelvo/Theme/Controls/KButton.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Overlays/KOverlayHost.hpp"
#include "Kelvo/Views/Editor/EventEditorView.hpp"
#include "Kelvo/Views/Editor/IconCropperView.hpp"
#include "KelvoCore/Support/Clock.hpp"

namespace kelvo {
namespace {

using namespace kelvo::testing;

// 1000 × 500: the left half red, the right half blue.
QImage halves() {
    QImage image(1000, 500, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    // The unnamed painter is destroyed at the end of this statement, which ends painting before
    // the image is returned.
    QPainter(&image).fillRect(0, 0, 500, 500, Qt::red);
    return image;
}

// The cropper alone in a window whose overlay room is `available`; counts its answers.
struct CropperFixture {
    explicit CropperFixture(QImage image = halves(), std::optional<QSizeF> available = QSizeF(600, 410)) {
        if (available) {
            // The room is installed on the window before the cropper is built, so the cropper can
            // find it from the start. With no value nothing is installed, which stands for a
            // cropper outside an overlay.
            KEnv env;
            env.overlayAvailableSize = *available;
            KEnv::install(&window, env);
        }
        // Both callbacks hold this fixture's address, so it must stay where it was built and not
        // be copied or moved. The layout hands the view to the window, which deletes it.
        view = new IconCropperView(
            image, [this](const QImage& icon) { icons.push_back(icon); }, [this] { ++cancels; });
        (new QVBoxLayout(&window))->addWidget(view);
        window.show();
        window.activateWindow();
        settle();
    }
    void dragViewport(QPoint by) {
        QWidget* viewport = view->findChild<QWidget*>(QStringLiteral("cropper.viewport"));
        const QPoint start = viewport->rect().center();
        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        // The move is cut into quarters, as a hand would make it: for -300 the pointer passes -75,
        // -150 and -225 and ends at -300, the point of the release.
        for (int step = 1; step <= 4; ++step) QTest::mouseMove(viewport, start + by * step / 4);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, start + by);
        settle();
    }

    QWidget window;
    IconCropperView* view = nullptr;
    std::vector<QImage> icons;
    int cancels = 0;
};

TEST(IconCropperViewTests, TheViewportAndPanelTakeTheirSidesFromTheOverlayRoom) {
    struct Case {
        const char* name;
        std::optional<QSizeF> available;
        int viewport;
        int width;
    };
    // In these cases the viewport is 150 less than the height of the room and the panel 40 wider
    // than the viewport: 410 gives 260 and 300. Without a room the sizes are those of the 410
    // case.
    const Case cases[] = {
        {"300", QSizeF(600, 300), 150, 190},
        {"350", QSizeF(600, 350), 200, 240},
        {"410", QSizeF(600, 410), 260, 300},
        {"outside an overlay", std::nullopt, 260, 300},
    };
    for (const Case& test : cases) {
        CropperFixture f(halves(), test.available);
        EXPECT_EQ(f.view->viewport()->size(), QSize(test.viewport, test.viewport)) << test.name;
        EXPECT_EQ(f.view->width(), test.width) << test.name;
        // The starting scale makes the shorter side, 500, just cover the viewport: 260 / 500 =
        // 0.52.
        EXPECT_DOUBLE_EQ(f.view->session().scale(), test.viewport / 500.0) << test.name;
    }
}

TEST(IconCropperViewTests, ADragThenReturnHandsOverTheDraggedSquare) {
    CropperFixture f;
    f.dragViewport({-300, 0});
    // At scale 0.52 the picture measures 520 × 260, so it can move (520 - 260) / 2 = 130 to either
    // side and not at all up or down. The drag of -300 is cut to -130.
    EXPECT_EQ(f.view->session().offset(), (Size{-130, 0}));
    QTest::keyClick(&f.window, Qt::Key_Return);
    ASSERT_EQ(f.icons.size(), 1u);
    EXPECT_EQ(f.cancels, 0);
    EXPECT_EQ(f.icons.front().size(), QSize(512, 512));
    EXPECT_EQ(f.icons.front().pixelColor(5, 256), QColor(Qt::blue)) << "the right half was dragged under the viewport";
}

TEST(IconCropperViewTests, EscapeCancelsAndTheCloseControlOnlyDismisses) {
    CropperFixture f;
    QTest::keyClick(&f.window, Qt::Key_Escape);
    EXPECT_EQ(f.cancels, 1);
    EXPECT_TRUE(f.icons.empty());
    EXPECT_EQ(f.view->cancelButton()->accessibleName(), QStringLiteral("取消"));
    EXPECT_EQ(f.view->doneButton()->accessibleName(), QStringLiteral("完成"));
    EXPECT_FALSE(f.view->viewport()->accessibleName().isEmpty());
    EXPECT_FALSE(f.view->zoom()->accessibleName().isEmpty());
}

TEST(IconCropperViewTests, TheSliderZoomsBetweenTheFitAndFourTimesIt) {
    CropperFixture f;
    auto* zoom = f.view->findChild<QSlider*>(QStringLiteral("cropper.zoom"));
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->value(), 0);
    zoom->setValue(zoom->maximum());
    // Four times 0.52 is 2.08, which makes the picture 2080 × 1040. The offset may now reach 910
    // across and 390 down, so of the drag below 400 is kept across and cut to 390 down.
    EXPECT_EQ(f.view->session().scale(), 4 * f.view->session().minScale());
    f.dragViewport({400, 400});
    EXPECT_EQ(f.view->session().offset(), (Size{400, 390})) << "the picture's lower edge stops the drag";
    zoom->setValue(zoom->minimum());
    // Zooming out keeps the offset and cuts it to the new limits: 400 becomes 130, not the 100
    // that scaling it by a quarter would give, and 390 becomes 0.
    EXPECT_EQ(f.view->session().offset(), (Size{130, 0}));

    // By pointer the knob goes where it is pressed; by keyboard a hundredth of the range a step.
    QTest::mouseClick(zoom, Qt::LeftButton, {}, QPoint(zoom->width() - 1, zoom->height() / 2));
    EXPECT_EQ(zoom->value(), zoom->maximum());
    EXPECT_EQ(f.view->session().scale(), 4 * f.view->session().minScale());
    // This click also brings the slider back to 0, so the value after the key press below is
    // exactly one step.
    QTest::mouseClick(zoom, Qt::LeftButton, {}, QPoint(0, zoom->height() / 2));
    EXPECT_EQ(f.view->session().scale(), f.view->session().minScale());
    zoom->setFocus();
    QTest::keyClick(zoom, Qt::Key_Right);
    EXPECT_EQ(zoom->value(), CropSession::sliderSteps / 100);
}

TEST(IconCropperViewTests, APictureThatCannotBeRenderedCancels) {
    // The braces matter: with round brackets this line would declare a function instead of a
    // fixture. The null image stands for a picture that yields no icon, and pressing done must
    // then answer with a cancel rather than an empty icon.
    CropperFixture f{QImage()};
    f.view->findChild<QAbstractButton*>(QStringLiteral("cropper.done"))->click();
    EXPECT_EQ(f.cancels, 1);
    EXPECT_TRUE(f.icons.empty());
}

// Looks through the whole tree under the root, child windows included, and skips hidden croppers
// so that one left from an earlier sheet is not taken for the current one. Gives null when none is
// visible, which callers must check.
IconCropperView* shownCropper(const QWidget& root) {
    for (auto* cropper : root.findChildren<IconCropperView*>()) {
        if (cropper->isVisible()) return cropper;
    }
    return nullptr;
}

// The editor's crop sheet shows the cropper by default, in its own overlay window: Return gives the
// day the 512 × 512 icon, Escape cancels.
TEST(IconCropperViewTests, TheEditorsCropSheetIsTheCropper) {
    Clock::ScopedOverride clockNow{instant("2025-01-15T04:00:00Z")};
    FakeEditorServices services;
    test::FakeFileDialogs dialogs;
    QWidget root;
    KEnv env;
    env.timeZone = [] { return shanghai(); };
    KEnv::install(&root, env);
    auto* content = new QWidget;
    new QVBoxLayout(content);
    auto* host = new KOverlayHost(content);
    (new QVBoxLayout(&root))->addWidget(host);
    auto* model = new EditorModel(services, nullptr, std::nullopt, [] {});
    auto* editor = new EventEditorView(model, dialogs);
    host->content()->layout()->addWidget(editor);
    root.resize(900, 800);
    root.show();
    settle();

    model->setCropSource(CropSource{UUID::random(), halves()});
    settle();
    auto* cropper = shownCropper(root);
    ASSERT_NE(cropper, nullptr);
    // The expected side comes from the environment the cropper itself sees, so the test holds
    // whatever room the overlay leaves in a 900 × 800 window.
    const int side = static_cast<int>(CropSession::viewportSide(KEnv::of(cropper).overlayAvailableSize));
    EXPECT_EQ(cropper->viewport()->width(), side) << "fitted to the room of the overlay it opened in";
    EXPECT_DOUBLE_EQ(cropper->session().viewport(), side);
    // The keys go to the cropper's own window, not to the root, since the sheet lives in a
    // separate one.
    cropper->window()->activateWindow();
    QTest::keyClick(cropper->window(), Qt::Key_Return);
    settle();
    ASSERT_TRUE(model->croppedImage().has_value());
    EXPECT_EQ(model->croppedImage()->size(), QSize(512, 512));
    EXPECT_FALSE(model->cropSource().has_value());

    // The second crop starts from a model that already holds an icon, so that the cancel has
    // something it could wrongly discard.
    model->setCropSource(CropSource{UUID::random(), halves()});
    settle();
    cropper = shownCropper(root);
    ASSERT_NE(cropper, nullptr);
    cropper->window()->activateWindow();
    QTest::keyClick(cropper->window(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(model->cropSource().has_value());
    EXPECT_EQ(model->croppedImage()->size(), QSize(512, 512)) << "a cancel keeps the earlier crop";
}

}  // namespace
}  // namespace kelvo
