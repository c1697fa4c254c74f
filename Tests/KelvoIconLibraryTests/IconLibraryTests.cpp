/*
 * Checks the lookup of icon glyphs in a bundle, made of a manifest that lists the ids and an icons
 * folder with the drawings. The first tests use the library's regular bundle and compare it with
 * the preset icons of the model; the later ones put a temporary bundle in its place to try odd
 * contents. An id has to be in the manifest before its file matters. Loaded images are shared
 * between callers, while failed loads are tried again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <QColor>
#include <QImage>
#include <QMutex>
#include <QStringList>

#include "BundleFixture.hpp"
#include "GlyphPixels.hpp"
#include "KelvoCore/Model/EventIcon.hpp"
#include "KelvoIconLibrary/IconLibrary.hpp"

namespace kelvo {
namespace {

// Every preset icon's raw value, in the order of the icon list.
std::vector<std::string> presetIconRawValues() {
    std::vector<std::string> values;
    for (const EventIcon icon : EventIcon::allCases()) values.emplace_back(icon.rawValue());
    return values;
}

// Collects what Qt reports while it lives, so a glyph using something the SVG renderer skips is caught.
class QtMessageRecorder {
public:
    // The handler is global to the process, so the one found here is kept and put back by the
    // destructor.
    QtMessageRecorder() { previous_ = qInstallMessageHandler(&record); }
    ~QtMessageRecorder() { qInstallMessageHandler(previous_); }
    static QStringList takeMessages() {
        QMutexLocker locker(&lock());
        // Hands over the list and empties it in one step under the lock, so no message is lost or
        // returned twice.
        return std::exchange(messages(), {});
    }

private:
    // Static because Qt takes a plain function pointer, so it has no object to store into. Qt
    // calls it on the thread that reports, hence the lock.
    static void record(QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtDebugMsg || type == QtInfoMsg) return;
        QMutexLocker locker(&lock());
        messages().append(message);
    }
    static QMutex& lock() {
        static QMutex mutex;
        return mutex;
    }
    // To be used only while lock() is held. The list outlives each recorder.
    static QStringList& messages() {
        static QStringList list;
        return list;
    }
    QtMessageHandler previous_ = nullptr;
};

TEST(IconLibraryTests, ManifestListsEveryPresetIconOnceInOrder) {
    const std::vector<std::string> ids = IconLibrary::manifestIDs();
    EXPECT_EQ(ids, presetIconRawValues());
    // A set drops duplicates, so 55 here together with the equal lists above means that no id
    // occurs twice.
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 55u);
}

TEST(IconLibraryTests, EveryListedGlyphIsA24PointTemplateThatDrawsAtAnySize) {
    const QtMessageRecorder recorder;
    const QColor tint(0xD9, 0x4F, 0x3D);
    for (const std::string& id : IconLibrary::manifestIDs()) {
        SCOPED_TRACE(id);
        const auto image = IconLibrary::image(id);
        // A null image would be dereferenced next, so the test stops here.
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->size(), QSizeF(24, 24));
        for (const int side : {24, 96}) {
            const QImage pixels = image->rendered(QSize(side, side), tint);
            EXPECT_EQ(pixels.size(), QSize(side, side));
            // A line drawing covers a fair share of its square, never all of it.
            const int covered = coveredPixelCount(pixels);
            // For side 24 the count must lie between 28 and 432 of 576 pixels; for side 96,
            // between 460 and 6912 of 9216.
            EXPECT_GT(covered, side * side / 20);
            EXPECT_LT(covered, side * side * 3 / 4);
            EXPECT_TRUE(isDrawnIn(pixels, tint));
        }
    }
    // Warnings from all the glyphs gather here, as loading and rendering both ran under the
    // recorder.
    EXPECT_EQ(QtMessageRecorder::takeMessages(), QStringList());
}

TEST(IconLibraryTests, RepeatedLookupsReturnTheCachedImage) {
    const auto first = IconLibrary::image("term_lichun");
    ASSERT_NE(first, nullptr);
    // Compares pointers: it must be the very same image, not an equal one.
    EXPECT_EQ(IconLibrary::image("term_lichun"), first);
    EXPECT_NE(IconLibrary::image("birthday"), first);
}

TEST(IconLibraryTests, LookupsAreCaseSensitiveAndLimitedToTheManifest) {
    // Besides wrong case and a missing prefix, there are ids that would form a path to an existing
    // file if they were joined to the folder unchecked.
    for (const std::string id : {"Birthday", "term_Lichun", "", "icons/birthday", "../manifest", "lichun"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(IconLibrary::image(id), nullptr);
    }
}

TEST(IconLibraryTests, ConcurrentCallersShareOneImagePerGlyph) {
    const std::vector<std::string> ids = IconLibrary::manifestIDs();
    constexpr int threadCount = 8;
    // Every slot exists before the threads start, and each thread writes only to its own row, so
    // the results need no lock.
    std::vector<std::vector<std::shared_ptr<const TemplateImage>>> seen(
        threadCount, std::vector<std::shared_ptr<const TemplateImage>>(ids.size()));
    std::vector<std::vector<QImage>> drawn(threadCount, std::vector<QImage>(ids.size()));
    std::vector<std::thread> threads;
    for (int thread = 0; thread < threadCount; ++thread) {
        // The thread number is captured by value, since the loop changes its variable while
        // earlier threads run.
        threads.emplace_back([&, thread] {
            // Each thread walks the list from its own starting point, so first loads collide.
            for (std::size_t step = 0; step < ids.size(); ++step) {
                // Thread 0 starts at index 0, thread 1 at 7 and thread 7 at 49; the remainder
                // wraps each walk round, so it still visits every id once.
                const std::size_t index = (step + static_cast<std::size_t>(thread) * 7) % ids.size();
                seen[thread][index] = IconLibrary::image(ids[index]);
                // Rendering here as well tries the shared image from several threads at once.
                if (seen[thread][index]) drawn[thread][index] = seen[thread][index]->rendered(QSize(32, 32), Qt::black);
            }
        });
    }
    // After the joins, the results can be read without a lock.
    for (std::thread& thread : threads) thread.join();

    for (std::size_t index = 0; index < ids.size(); ++index) {
        SCOPED_TRACE(ids[index]);
        const auto expected = IconLibrary::image(ids[index]);
        ASSERT_NE(expected, nullptr);
        const QImage expectedPixels = expected->rendered(QSize(32, 32), Qt::black);
        for (int thread = 0; thread < threadCount; ++thread) {
            // Pointer equality: threads that met on a first load must still have received one
            // common image.
            EXPECT_EQ(seen[thread][index], expected);
            EXPECT_EQ(drawn[thread][index], expectedPixels);
        }
    }
}

TEST(IconLibraryTests, AGlyphFileOutsideTheManifestIsNotLoaded) {
    const BundleFixture bundle;
    bundle.writeManifest(R"({"icons": ["listed"]})");
    bundle.writeGlyph("listed.svg", BundleFixture::svgFilling(0, 0, 24, 24));
    bundle.writeGlyph("unlisted.svg", BundleFixture::svgFilling(0, 0, 24, 24));

    EXPECT_NE(IconLibrary::image("listed"), nullptr);
    EXPECT_EQ(IconLibrary::image("unlisted"), nullptr);
}

TEST(IconLibraryTests, PrefersTheVectorGlyphAndStretchesABitmapTo24Points) {
    const BundleFixture bundle;
    // The extra "version" key must not make the manifest invalid.
    bundle.writeManifest(R"({"icons": ["both", "bitmap"], "version": 3})");
    // The vector fills the left half, the bitmaps the right half; a tall bitmap still fills the square.
    bundle.writeGlyph("both.svg", BundleFixture::svgFilling(0, 0, 12, 24));
    QImage rightHalf(10, 40, QImage::Format_ARGB32);
    // A new QImage has undefined contents, so the left half has to be cleared.
    rightHalf.fill(Qt::transparent);
    for (int y = 0; y < 40; ++y) {
        for (int x = 5; x < 10; ++x) rightHalf.setPixel(x, y, qRgba(20, 200, 20, 255));
    }
    bundle.writeGlyph("both.png", BundleFixture::pngOf(rightHalf));
    bundle.writeGlyph("bitmap.png", BundleFixture::pngOf(rightHalf));

    const auto both = IconLibrary::image("both");
    ASSERT_NE(both, nullptr);
    const QImage vectorPixels = both->rendered(QSize(24, 24), Qt::blue);
    // Column 3 lies in the left half and column 20 in the right, so these two pixels tell which
    // file was used.
    EXPECT_EQ(qAlpha(vectorPixels.pixel(3, 12)), 255);
    EXPECT_EQ(qAlpha(vectorPixels.pixel(20, 12)), 0);

    const auto bitmap = IconLibrary::image("bitmap");
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->size(), QSizeF(24, 24));
    const QImage bitmapPixels = bitmap->rendered(QSize(24, 24), Qt::blue).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(bitmapPixels.pixel(3, 12)), 0);
    // Rows 1 and 22 lie near the top and bottom edges. With its proportions kept, the 10 × 40
    // bitmap would be only 6 wide at height 24 and, if centred, would miss column 20. The colour
    // is the tint, not the bitmap's green.
    EXPECT_EQ(bitmapPixels.pixel(20, 1), QColor(Qt::blue).rgba());
    EXPECT_EQ(bitmapPixels.pixel(20, 22), QColor(Qt::blue).rgba());
}

TEST(IconLibraryTests, AMissingOrMalformedManifestListsNothingAndLoadsNothing) {
    // No value means that no manifest is written at all. In the last case one bad entry voids the
    // whole list, even though "glyph" itself is fine.
    const std::vector<std::pair<const char*, std::optional<QByteArray>>> manifests = {
        {"missing", std::nullopt},
        {"not JSON", "icons: [glyph]"},
        {"trailing text", R"({"icons": ["glyph"]} x)"},
        {"an array", R"(["glyph"])"},
        {"no icons key", R"({"glyphs": ["glyph"]})"},
        {"icons not an array", R"({"icons": "glyph"})"},
        {"a non-string id", R"({"icons": ["glyph", 7]})"},
    };
    for (const auto& [label, manifest] : manifests) {
        SCOPED_TRACE(label);
        const BundleFixture bundle;
        if (manifest) bundle.writeManifest(*manifest);
        // The drawing is sound in every case, so a null image can only be due to the manifest.
        bundle.writeGlyph("glyph.svg", BundleFixture::svgFilling(0, 0, 24, 24));
        EXPECT_TRUE(IconLibrary::manifestIDs().empty());
        EXPECT_EQ(IconLibrary::image("glyph"), nullptr);
    }
}

TEST(IconLibraryTests, AFailedLoadIsRetriedOnTheNextCall) {
    const BundleFixture bundle;
    bundle.writeManifest(R"({"icons": ["late", "broken"]})");
    // The cut-off tag makes this load fail on its content, while "late" fails because its file is
    // not there yet.
    bundle.writeGlyph("broken.svg", "<svg");
    EXPECT_EQ(IconLibrary::image("late"), nullptr);
    EXPECT_EQ(IconLibrary::image("broken"), nullptr);

    bundle.writeGlyph("late.svg", BundleFixture::svgFilling(0, 0, 24, 24));
    bundle.writeGlyph("broken.svg", BundleFixture::svgFilling(0, 0, 24, 24));
    // Both ids failed before, so a remembered failure would show here as null.
    EXPECT_NE(IconLibrary::image("late"), nullptr);
    EXPECT_NE(IconLibrary::image("broken"), nullptr);
}

}  // namespace
}  // namespace kelvo
