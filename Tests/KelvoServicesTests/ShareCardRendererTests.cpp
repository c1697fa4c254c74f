#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <QBuffer>
#include <QImageReader>

#include "IconTestImages.hpp"
#include "Kelvo/Services/Appearance/IconStore.hpp"
#include "Kelvo/Services/Publishing/ShareCardRenderer.hpp"
#include "KelvoCore/Model/EventValidationError.hpp"
#include "ShareCardTestSupport.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

using testing::shareSnapshot;

// A loader that finds no image whatever name it is given, for tests where the icon plays no part.
ShareCardRenderer::IconLoader noIcon() {
    return [](const std::optional<std::string>&) { return std::optional<QImage>(); };
}

TEST(ShareCardRendererTests, TheCardIsAnOpaquePNGOf1080By1440PixelsDrawnAtTwiceItsPoints) {
    QSizeF drawnSize;
    std::string drawnName;
    const ShareCardRenderer renderer(
        [&](const EventShareSnapshot& snapshot, ShareCardStyle style, bool includeNote, const std::optional<QImage>&,
            QPainter& painter, QSizeF size) {
            drawnSize = size;
            // Folds name, style and note flag into one string, so a single comparison shows that
            // all three arguments arrived: "毕业/night/note".
            drawnName = snapshot.name() + "/" + std::string(style.rawValue()) + (includeNote ? "/note" : "");
            testing::drawTwoHalves(painter, size);
        },
        noIcon());
    const RenderedShareCard card = renderer.render(shareSnapshot("毕业"), ShareCardStyle::night, true);

    EXPECT_EQ(drawnSize, QSizeF(540, 720));
    EXPECT_EQ(drawnName, "毕业/night/note");
    EXPECT_EQ(card.image.devicePixelRatio(), 2);
    EXPECT_EQ(card.image.deviceIndependentSize(), QSizeF(540, 720));

    // QBuffer works on a non-const QByteArray that must outlive it, hence the local copy.
    // QImageReader opens the buffer itself.
    QByteArray bytes = card.pngData;
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "png");
    const QImage decoded = reader.read();
    ASSERT_FALSE(decoded.isNull());
    EXPECT_EQ(decoded.size(), QSize(1080, 1440));
    EXPECT_FALSE(decoded.hasAlphaChannel());
    // The red half is 360 points high, which at two pixels a point fills rows 0 to 719. Row 719 is
    // thus the last red one and row 720 the first blue one, so a shift by a single pixel would
    // show.
    EXPECT_EQ(decoded.pixelColor(1079, 719), QColor(Qt::red));
    EXPECT_EQ(decoded.pixelColor(0, 720), QColor(Qt::blue));
}

TEST(ShareCardRendererTests, ACardThatIsNotExactly1080By1440PixelsFailsWithTheSentence) {
    // At twice the points these sizes give 1079 by 1440, 1080 by 1441 and 0 by 0 pixels: one pixel
    // short, one too many, and an empty image.
    for (const QSizeF size : {QSizeF(539.5, 720), QSizeF(540, 720.5), QSizeF(0, 0)}) {
        SCOPED_TRACE(size.width());
        const ShareCardRenderer renderer(
            [](const EventShareSnapshot&, ShareCardStyle, bool, const std::optional<QImage>&, QPainter& painter,
               QSizeF drawn) { testing::drawTwoHalves(painter, drawn); },
            noIcon(), size);
        try {
            renderer.render(shareSnapshot("x"), ShareCardStyle::paper, false);
            // Reached only if render() throws nothing. An exception of another type passes the
            // catch below and fails the test through GoogleTest.
            ADD_FAILURE() << "rendered";
        } catch (const EventValidationError& error) {
            EXPECT_EQ(error.message(), "图片生成失败，请重新打开分享窗口。");
        }
    }
}

TEST(ShareCardRendererTests, TheCustomIconReachesTheCardAndAMissingFileStillRenders) {
    testing::TemporaryFolder folder;
    IconStore icons([&folder] { return folder.path(); });
    // savePNG returns the name under which the store can load the image again.
    const std::string saved = icons.savePNG(testing::filledImage(64, 64));
    const struct {
        const char* name;
        std::optional<std::string> iconFile;
        bool hasIcon;
    } cases[] = {
        {"saved", saved, true},
        {"missing", "0F4F1B31-7F0A-4C55-9F0E-6D8A2B1C3D4E.png", false},
        {"none", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stays empty until the drawing runs, so a drawing that was never called differs from one
        // called without an icon.
        std::optional<bool> gotIcon;
        const ShareCardRenderer renderer(
            [&](const EventShareSnapshot&, ShareCardStyle, bool, const std::optional<QImage>& icon, QPainter&, QSizeF) {
                gotIcon = icon.has_value();
            },
            [&icons](const std::optional<std::string>& name) { return icons.load(name); });
        EXPECT_FALSE(renderer.render(shareSnapshot("图标", c.iconFile), ShareCardStyle::sage, false).pngData.isEmpty());
        EXPECT_EQ(gotIcon, c.hasIcon);
    }
}

}  // namespace
}  // namespace kelvo
