/*
 * Checks how icon pictures are admitted, scaled, cached, written and deleted. Static functions
 * turn bytes or a file into a bounded upright image or refuse them with a FileError, while a store
 * object works on one icon folder and keeps images and thumbnails in a cache that writes and
 * removals empty. Names are cut to their last component before use, and files go only when no day
 * in the given context names them. The tests often write files past the store, so that the folder,
 * the cache and the days disagree and the result shows which was consulted.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <regex>
#include <unistd.h>

#include <QImageReader>

#include "IconTestImages.hpp"
#include "Kelvo/Services/Account/AccountSession.hpp"
#include "Kelvo/Services/Appearance/IconStore.hpp"
#include "KelvoCore/Support/FileError.hpp"
#include "KelvoPlatform/AppPaths.hpp"
#include "StoreTestSupport.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

using testing::TemporaryFolder;

std::string readAll(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

// Passing the size keeps the zero bytes that picture data contains.
std::string stdBytes(const QByteArray& bytes) { return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())); }

// Returns the kind of the FileError that the call throws; other exceptions pass through to the
// test. ADD_FAILURE is used because FAIL only works in functions returning void, and the notFound
// after it merely gives the function a value to return.
FileError::Kind refusal(const std::function<void()>& call) {
    try {
        call();
    } catch (const FileError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "nothing was refused";
    return FileError::Kind::notFound;
}

class IconStoreTest : public ::testing::Test {
protected:
    // Members are initialised in this order: account is built from temporary and icons from
    // account, so they must not be rearranged.
    TemporaryFolder temporary;
    std::filesystem::path account = temporary.path() / "account";
    std::filesystem::path icons = account / "Icons";
    // The store gets a function in place of a path, and that function reads icons from this
    // fixture, which must outlive the calls.
    IconStore store{[this] { return icons; }};

    // The folder exists at the start of each test; those that need it missing remove it
    // themselves.
    void SetUp() override { std::filesystem::create_directories(icons); }

    // Writes straight to the folder without telling the store, so a picture already in the cache
    // is not dropped.
    std::string writeIcon(const std::string& name, const QByteArray& bytes) {
        std::ofstream(icons / name, std::ios::binary) << stdBytes(bytes);
        return name;
    }
};

TEST_F(IconStoreTest, ValidatedImageAdmitsBoundedPicturesAndFitsThemInto512Pixels) {
    // Pairs of cases sit on either side of a limit, such as 2,000,000 bytes against 2,000,001 and
    // a side of 4,096 against 4,097. Larger pictures shrink in proportion: 4,096 x 2,048 divided
    // by 8 gives 512 x 256. Smaller ones are not enlarged, and 4,096 x 1 keeps a height of one
    // pixel instead of rounding to none.
    const struct {
        const char* label;
        QByteArray bytes;
        std::optional<QSize> size;  // absent: refused
    } cases[] = {
        {"exactly 2,000,000 bytes", testing::paddedPng(2'000'000), QSize(8, 8)},
        {"2,000,001 bytes", testing::paddedPng(2'000'001), std::nullopt},
        {"1 x 1", testing::pngBytes(1, 1), QSize(1, 1)},
        {"4,096 x 1", testing::pngBytes(4096, 1), QSize(512, 1)},
        {"4,097 x 1", testing::pngBytes(4097, 1), std::nullopt},
        {"4,096 x 2,048", testing::pngBytes(4096, 2048), QSize(512, 256)},
        {"a header claiming 0 pixels", testing::pngClaiming(0, 10), std::nullopt},
        {"empty bytes", QByteArray(), std::nullopt},
        {"no picture", QByteArray("hello"), std::nullopt},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        if (item.size) {
            const QImage image = IconStore::validatedImage(item.bytes);
            EXPECT_EQ(image.size(), *item.size);
            EXPECT_EQ(image.devicePixelRatio(), 1.0);
        } else {
            EXPECT_EQ(refusal([&] { IconStore::validatedImage(item.bytes); }), FileError::Kind::corrupt);
        }
    }
}

TEST_F(IconStoreTest, ValidatedImageTurnsARotatedPhotographUpright) {
    // The file holds 400 x 200 pixels and a note of its rotation, so the sides change places once
    // that is applied.
    const QImage image = IconStore::validatedImage(testing::rotatedJpeg(400, 200));
    ASSERT_EQ(image.size(), QSize(200, 400));
    // A quarter turn clockwise brings the red left half to the top.
    EXPECT_GT(QColor(image.pixel(100, 50)).red(), 200);
    // The row at 350 lies in the lower half, where the blue right half ends up. JPEG is lossy,
    // hence a threshold instead of an exact colour.
    EXPECT_GT(QColor(image.pixel(100, 350)).blue(), 200);
}

TEST_F(IconStoreTest, CropSourceReadsOnlyBoundedRegularFilesOfAdmissiblePictures) {
    // One byte below the size that is refused further down.
    const QImage passed = IconStore::cropSource(temporary.write("large.png", stdBytes(testing::paddedPng(19'999'999))));
    EXPECT_EQ(passed.size(), QSize(8, 8));
    // A crop source may be larger than a stored icon: here 4,096 x 1,024 is halved to fit 2,048
    // pixels, not 512.
    EXPECT_EQ(IconStore::cropSource(temporary.write("big.png", stdBytes(testing::pngBytes(4096, 1024)))).size(),
              QSize(2048, 512));
    EXPECT_EQ(IconStore::cropSource(temporary.write("photo.jpg", stdBytes(testing::rotatedJpeg(400, 200)))).size(),
              QSize(200, 400));

    // The two claimed sizes exist only in the header, so they have to be refused before pixels are
    // decoded. 16,384 x 6,200 makes 101,580,800 pixels, just over the limit in its label. A folder
    // counts as corrupt, whereas a missing file has a kind of its own.
    const struct {
        const char* label;
        std::filesystem::path file;
        FileError::Kind kind;
    } refusals[] = {
        {"20,000,000 bytes", temporary.write("huge.png", stdBytes(testing::paddedPng(20'000'000))),
         FileError::Kind::corrupt},
        {"30,000 x 30,000 claimed", temporary.write("bomb.png", stdBytes(testing::pngClaiming(30'000, 30'000))),
         FileError::Kind::corrupt},
        {"over 100 megapixels", temporary.write("wide.png", stdBytes(testing::pngClaiming(16'384, 6'200))),
         FileError::Kind::corrupt},
        {"a folder", icons, FileError::Kind::corrupt},
        {"no file", temporary.file("missing.png"), FileError::Kind::notFound},
    };
    for (const auto& item : refusals) {
        SCOPED_TRACE(item.label);
        EXPECT_EQ(refusal([&] { IconStore::cropSource(item.file); }), item.kind);
    }
}

// Reads pictures kept in the source tree, for kinds that the test does not encode itself; Qt, for
// one, reads GIF but does not write it.
QByteArray fixtureBytes(const char* name) {
    return QByteArray::fromStdString(readAll(std::filesystem::path(KELVO_SOURCE_DIR) / "Tests/KelvoServicesTests/Fixtures" / name));
}

// The size of the picture handed back; an invalid size when it was refused.
QSize admittedSize(const std::function<QImage()>& call) {
    try {
        return call().size();
    } catch (const FileError&) {
        // An invalid size equals none of the expected ones, so a refusal shows up as a failed
        // comparison and the remaining cases still run.
        return {};
    }
}

QImage imageOf(QImage::Format format, int width, int height) {
    QImage image(width, height, format);
    // QImage looks the fill colour up in the colour table, so the table has to be set first and
    // the opaque colour has to match an entry exactly. Here that is the second one.
    if (format == QImage::Format_Indexed8) image.setColorTable({qRgb(20, 30, 40), qRgb(200, 40, 60)});
    image.fill(format == QImage::Format_Indexed8 ? QColor::fromRgb(qRgb(200, 40, 60)) : QColor(200, 40, 60, 160));
    return image;
}

// Every depth and kind of picture the decoders know is admitted by its size alone: how many bytes a
// pixel takes once decoded is no reason to refuse it.
TEST_F(IconStoreTest, PicturesOfEveryDepthAndKindAreAdmitted) {
    // This limit belongs to the whole process, so a changed value would outlast the store's own
    // decoding. It is compared again at the end.
    const int processAllocationLimit = QImageReader::allocationLimit();
    const struct {
        const char* label;
        QByteArray bytes;
    } cases[] = {
        {"16 bits per channel with alpha", testing::encodedImage(imageOf(QImage::Format_RGBA64, 600, 600), "png")},
        {"16 bits per channel, opaque", testing::encodedImage(imageOf(QImage::Format_RGBX64, 600, 600), "png")},
        {"16-bit grey", testing::encodedImage(imageOf(QImage::Format_Grayscale16, 600, 600), "png")},
        {"8-bit grey", testing::encodedImage(imageOf(QImage::Format_Grayscale8, 600, 600), "png")},
        {"palette", testing::encodedImage(imageOf(QImage::Format_Indexed8, 600, 600), "png")},
        {"8 bits with alpha", testing::encodedImage(imageOf(QImage::Format_ARGB32, 600, 600), "png")},
        {"CMYK JPEG", fixtureBytes("cmyk-600.jpg")},
        {"animated GIF", fixtureBytes("animated-600.gif")},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        // Empty bytes would mean that the encoder or the fixture file failed, which must not be
        // taken for a refusal.
        ASSERT_FALSE(item.bytes.isEmpty());
        // A side of 600 lies between the two bounds: the icon shrinks to 512, while the crop
        // source below keeps its size.
        EXPECT_EQ(admittedSize([&] { return IconStore::validatedImage(item.bytes); }), QSize(512, 512));
        EXPECT_EQ(IconStore::fittedImage(item.bytes).value_or(QImage()).size(), QSize(512, 512));
        // The name has no extension, so the format has to be recognised from the content.
        const auto file = temporary.write("picture", stdBytes(item.bytes));
        EXPECT_EQ(admittedSize([&] { return IconStore::cropSource(file); }), QSize(600, 600));
    }
    // At 8 bytes per pixel this takes 4,194,304 bytes once decoded, though its sides are within
    // the limit. Dividing by 8 gives 512 x 16.
    const QByteArray deepest = testing::encodedImage(imageOf(QImage::Format_RGBA64, 4096, 128), "png");
    EXPECT_EQ(admittedSize([&] { return IconStore::validatedImage(deepest); }), QSize(512, 16));
    // Other readers of the process are not bound by the limit of the last picture decoded.
    EXPECT_EQ(QImageReader::allocationLimit(), processAllocationLimit);
}

TEST_F(IconStoreTest, CropSourceRefusesAFifoWithoutWaitingForAWriter) {
    const std::filesystem::path fifo = temporary.file("pipe.png");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for reading normally blocks until a writer appears, so the attempt runs on
    // its own thread. The future waits for that thread when it is destroyed, which is why a
    // blocked reader has to be released before the test returns.
    auto attempt = std::async(std::launch::async, [&] { return refusal([&] { IconStore::cropSource(fifo); }); });
    if (attempt.wait_for(std::chrono::seconds(1)) != std::future_status::ready) {
        // Let the blocked reader go so that the test can end.
        const int writer = ::open(fifo.c_str(), O_WRONLY);
        ::close(writer);
        FAIL() << "the read waited on the FIFO";
    }
    // A FIFO is refused with the same kind as a folder, since neither is a regular file.
    EXPECT_EQ(attempt.get(), FileError::Kind::corrupt);
}

TEST_F(IconStoreTest, ASavedIconIsServedFromTheCacheAndByItsLastComponent) {
    QImage saved = testing::filledImage(30, 20, QColor(10, 200, 30, 128));
    saved.setDevicePixelRatio(2);
    const std::string name = store.savePNG(saved);
    // The name is a UUID in capital letters with the extension in small ones.
    EXPECT_TRUE(std::regex_match(name, std::regex("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\.png$"))) << name;

    // The folder part is cut off, so this finds the same icon as the bare name.
    const auto throughFolders = store.load("x/" + name);
    ASSERT_TRUE(throughFolders);
    EXPECT_EQ(throughFolders->size(), QSize(30, 20));
    // Both sides are brought to one format, because images with equal colours may be stored
    // differently.
    EXPECT_EQ(throughFolders->convertToFormat(QImage::Format_ARGB32), saved.convertToFormat(QImage::Format_ARGB32));

    // Gone from the disk, the image still comes from the cache, the very one that was saved.
    std::filesystem::remove(icons / name);
    const auto cached = store.load(name);
    ASSERT_TRUE(cached);
    EXPECT_EQ(*cached, saved);
    EXPECT_EQ(cached->devicePixelRatio(), 2.0);
}

TEST_F(IconStoreTest, AnImportedJpegUnderAPngNameLoadsByItsContent) {
    const std::string name = writeIcon("imported.png", testing::rotatedJpeg(40, 20));
    const auto image = store.load(name);
    ASSERT_TRUE(image);
    // The content decides over the extension, and the rotation is applied here too: 40 x 20
    // becomes 20 x 40.
    EXPECT_EQ(image->size(), QSize(20, 40));
    // A day without an icon may hand over no name or an empty one; both simply give no image.
    EXPECT_FALSE(store.load(std::nullopt));
    EXPECT_FALSE(store.load(std::string()));
}

TEST_F(IconStoreTest, UnsafeNamesStandForNoFileAndRemoveNothing) {
    writeIcon("x.PNG", testing::pngBytes(4, 4));
    writeIcon("sibling.png", testing::pngBytes(4, 4));
    temporary.write("account/above.png", stdBytes(testing::pngBytes(4, 4)));
    std::filesystem::create_directory(icons / "folder.png");
    std::filesystem::create_symlink(account / "above.png", icons / "link.png");

    // The list mixes names that resolve to the folder itself or its parent, an extension in
    // capitals, and names whose entry is a folder or a link instead of a regular file.
    for (const std::string name : {"..", ".", "", "a/..", "x.PNG", "../above.png", "folder.png", "link.png"}) {
        SCOPED_TRACE(name);
        // The name ../above.png is left out here because it comes down to above.png, which
        // materialize accepts, as the end of the test shows.
        if (name != "link.png" && name != "../above.png") {
            EXPECT_FALSE(store.load(name));
            EXPECT_FALSE(store.loadThumbnail(name, 64, 12));
            EXPECT_FALSE(store.materialize(name, testing::pngBytes(4, 4)));
        }
        store.remove(name);
        // The new store has no days, so no reference holds the deletion back; only the checks on
        // the name and the kind of file do.
        store.deleteUnreferenced({name}, testing::memoryStore()->mainContext());
        // An empty name or a single dot joined to the folder's path means the folder itself, so
        // removing it would take the icons along.
        EXPECT_TRUE(std::filesystem::is_directory(icons));
        EXPECT_TRUE(std::filesystem::is_regular_file(icons / "sibling.png"));
        EXPECT_TRUE(std::filesystem::is_regular_file(icons / "x.PNG"));
        EXPECT_TRUE(std::filesystem::is_regular_file(account / "above.png"));
        EXPECT_TRUE(std::filesystem::is_directory(icons / "folder.png"));
        // The link itself is tested, while the check of above.png covers its target.
        EXPECT_TRUE(std::filesystem::is_symlink(icons / "link.png"));
    }
    // Only the last component counts, so a name with folder parts stays inside the icon folder.
    const std::string before = readAll(account / "above.png");
    EXPECT_TRUE(store.materialize("../above.png", testing::pngBytes(5, 5)));
    EXPECT_TRUE(std::filesystem::is_regular_file(icons / "above.png"));
    EXPECT_EQ(readAll(account / "above.png"), before);
}

TEST_F(IconStoreTest, AThumbnailKeepsItsFirstRadiusUntilTheCacheIsEmptied) {
    const std::string name = writeIcon("icon.png", testing::pngBytes(200, 100, Qt::red));
    // One point in from the corner lies outside a radius of 12 and inside a radius of 3.
    const auto cornerAlpha = [](const QImage& image) { return qAlpha(image.pixel(2, 2)); };

    const auto first = store.loadThumbnail(name, 64, 12);
    ASSERT_TRUE(first);
    // 64 points at a device pixel ratio of 2 make 128 pixels a side.
    EXPECT_EQ(first->size(), QSize(128, 128));
    EXPECT_EQ(first->devicePixelRatio(), 2.0);
    // In pixels the radius is 24, with the corner's centre at (24, 24). The middle of pixel (2, 2)
    // lies about 30 away, so it is outside and transparent.
    EXPECT_EQ(cornerAlpha(*first), 0);
    EXPECT_EQ(QColor(first->pixel(64, 64)), QColor(Qt::red)) << "the source covers the square";
    const auto again = store.loadThumbnail(name, 64, 3);
    ASSERT_TRUE(again);
    // The cache key holds the name and the point size but no radius, so asking for another radius
    // returns the image already drawn.
    EXPECT_EQ(*again, *first);

    const auto small = store.loadThumbnail(name, 12.8, 3.2);
    ASSERT_TRUE(small);
    // 12.8 points times 2 is 25.6, which becomes 26 whole pixels.
    EXPECT_EQ(small->size(), QSize(26, 26));

    // No such file exists, yet the call still empties the whole cache, other icons included.
    store.remove("unrelated.png");
    const auto redrawn = store.loadThumbnail(name, 64, 3);
    ASSERT_TRUE(redrawn);
    // Now the radius is 6 pixels around (6, 6), and the middle of the same pixel lies about 5
    // away, so it is filled.
    EXPECT_EQ(cornerAlpha(*redrawn), 255);
}

TEST_F(IconStoreTest, ThumbnailKeysWriteThePointSizeWithAFraction) {
    // A whole number also gets its fraction, so 64 is written as 64.0.
    EXPECT_EQ(IconStore::thumbnailKey("a.png", 64), "a.png-64.0");
    EXPECT_EQ(IconStore::thumbnailKey("a.png", 12.8), "a.png-12.8");
}

TEST_F(IconStoreTest, MaterializeWritesOnlyMissingOrDifferentFiles) {
    const QByteArray bytes = testing::rotatedJpeg(40, 20);
    writeIcon("same.png", bytes);
    writeIcon("different.png", testing::pngBytes(3, 3));
    // The result tells whether a file was written: false covers both a file that already holds
    // these bytes and bytes that are no picture.
    const struct {
        const char* name;
        QByteArray data;
        bool written;
    } cases[] = {
        {"same.png", bytes, false},
        {"different.png", bytes, true},
        {"missing.png", bytes, true},
        {"refused.png", QByteArray("hello"), false},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(store.materialize(item.name, item.data), item.written);
        if (item.written) {
            // The JPEG is written byte for byte under its png name, without being encoded again.
            EXPECT_EQ(readAll(icons / item.name), stdBytes(item.data)) << "stored unchanged";
        }
    }
    EXPECT_FALSE(std::filesystem::exists(icons / "refused.png"));

    // A write empties the cache, so the new picture is what loads next.
    const auto before = store.load("different.png");
    ASSERT_TRUE(before);
    EXPECT_TRUE(store.materialize("different.png", testing::pngBytes(5, 5)));
    // The load before the write had cached the former picture of 20 x 40, which would come back
    // here if the cache had been kept.
    EXPECT_EQ(store.load("different.png")->size(), QSize(5, 5));
}

TEST_F(IconStoreTest, MaterializeMissingWritesTheFilesOfEveryDayTrashedOnesIncluded) {
    // The folder is gone too, so the pass has to make it before it can write.
    std::filesystem::remove_all(icons);
    auto container = testing::memoryStore();
    ModelContext& context = container->mainContext();
    Event active = testing::day(UUID::random());
    active.setIconFile("active.png");
    active.setIconImageData(stdBytes(testing::pngBytes(4, 4)));
    Event trashed = testing::day(UUID::random());
    // The folder part is dropped, so the file appears directly in the icon folder.
    trashed.setIconFile("sub/trashed.png");
    trashed.setIconImageData(stdBytes(testing::pngBytes(6, 6)));
    trashed.setDeletedAt(Date(900'000'000));
    Event withoutBytes = testing::day(UUID::random());
    withoutBytes.setIconFile("nobytes.png");
    for (const Event& event : {active, trashed, withoutBytes}) testing::insertDay(context, event);

    store.materializeMissing(context);
    EXPECT_EQ(readAll(icons / "active.png"), *active.iconImageData());
    EXPECT_EQ(readAll(icons / "trashed.png"), *trashed.iconImageData());
    EXPECT_FALSE(std::filesystem::exists(icons / "nobytes.png"));
}

// A file already there is not looked into: its day's bytes are neither read nor decoded, so a
// refresh that puts back missing files costs no image work.
TEST_F(IconStoreTest, MaterializeMissingLeavesAFileAlreadyThereAsItIs) {
    auto container = testing::memoryStore();
    Event present = testing::day(UUID::random());
    present.setIconFile("present.png");
    present.setIconImageData(stdBytes(testing::pngBytes(8, 8)));
    testing::insertDay(container->mainContext(), present);
    // The file differs from the day's bytes on purpose. materialize would replace it, but this
    // pass only asks whether a file is there.
    writeIcon("present.png", testing::pngBytes(2, 2));

    store.materializeMissing(container->mainContext());
    EXPECT_EQ(readAll(icons / "present.png"), stdBytes(testing::pngBytes(2, 2)));
}

// A caller whose days still name the same files looks at the folder only: while nothing in it was
// made, removed or renamed since a pass found every file, nothing is read; a file removed since is
// put back.
TEST_F(IconStoreTest, MaterializeMissingAgainLooksAtTheDaysOnlyWhenTheFolderChanged) {
    auto container = testing::memoryStore();
    ModelContext& context = container->mainContext();
    // Returns the day's bytes so that a test can compare them with the file written later.
    const auto addDay = [&](const std::string& name, int side) {
        Event day = testing::day(UUID::random());
        day.setIconFile(name);
        day.setIconImageData(stdBytes(testing::pngBytes(side, side)));
        testing::insertDay(context, day);
        return *day.iconImageData();
    };
    // Sets the folder's modification time back an hour. Making, removing or renaming an entry
    // moves that time to the present, so a later change stands out even where the file system's
    // clock is coarse.
    const auto settleFolder = [&] {
        std::filesystem::last_write_time(icons, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    };
    const std::string first = addDay("first.png", 4);
    store.materializeMissing(context);
    settleFolder();
    // This pass finds the only file in place, and the folder as it is now is what the next call
    // compares against.
    store.materializeMissingAgain(context);
    ASSERT_EQ(readAll(icons / "first.png"), first);

    // Not what a caller may do; it shows that the days were not read.
    const std::string second = addDay("second.png", 6);
    store.materializeMissingAgain(context);
    EXPECT_FALSE(std::filesystem::exists(icons / "second.png")) << "an unchanged folder is not looked into";

    std::filesystem::remove(icons / "first.png");
    store.materializeMissingAgain(context);
    EXPECT_EQ(readAll(icons / "first.png"), first) << "a removed file is put back";
    // The removal of one file makes the pass go through the days again, so the day added in
    // between gets its file as well.
    EXPECT_EQ(readAll(icons / "second.png"), second);

    settleFolder();
    store.materializeMissing(context);
    std::filesystem::remove(icons / "second.png");
    store.materializeMissing(context);
    EXPECT_EQ(readAll(icons / "second.png"), second) << "a full pass looks again at a folder that changed";
}

TEST_F(IconStoreTest, MaterializeMissingAgainTrustsAFolderThatDoesNotExistUntilItIsMade) {
    auto container = testing::memoryStore();
    ModelContext& context = container->mainContext();
    const auto addDay = [&](const std::string& name, const std::string& bytes) {
        Event day = testing::day(UUID::random());
        day.setIconFile(name);
        day.setIconImageData(bytes);
        testing::insertDay(context, day);
    };
    std::filesystem::remove_all(icons);
    // Bytes that are no picture leave the folder unmade and every file that can be written in place.
    addDay("unreadable.png", std::string(64, 'x'));
    // The one day has bytes that cannot be written as an icon, so the pass ends with nothing left
    // to do and no folder made.
    store.materializeMissing(context);
    ASSERT_FALSE(std::filesystem::exists(icons));

    // Not what a caller may do; it shows that the days were not read.
    const std::string picture = stdBytes(testing::pngBytes(4, 4));
    addDay("picture.png", picture);
    store.materializeMissingAgain(context);
    EXPECT_FALSE(std::filesystem::exists(icons)) << "a folder still missing is not looked into again";

    // Made from outside the store and still empty; its mere existence differs from what the last
    // pass saw.
    std::filesystem::create_directories(icons);
    store.materializeMissingAgain(context);
    EXPECT_EQ(readAll(icons / "picture.png"), picture) << "making the folder is a change";
}

TEST_F(IconStoreTest, DeleteUnreferencedRemovesOnlyFilesNoDayNames) {
    for (const char* name : {"trashed.png", "listed.png", "active.png"}) writeIcon(name, testing::pngBytes(4, 4));
    auto container = testing::memoryStore();
    ModelContext& context = container->mainContext();
    Event trashed = testing::day(UUID::random());
    // The day's name is cut to its last component as well, so it protects trashed.png in the icon
    // folder.
    trashed.setIconFile("elsewhere/trashed.png");
    trashed.setDeletedAt(Date(900'000'000));
    Event active = testing::day(UUID::random());
    active.setIconFile("active.png");
    testing::insertDay(context, trashed);
    testing::insertDay(context, active);

    // A store whose days cannot be fetched lets nothing go.
    auto unreadable = testing::memoryStore(KelvoSchemaV1());
    // The readable store below does release listed.png, so it is the failed fetch alone that keeps
    // the file here.
    store.deleteUnreferenced({"listed.png"}, unreadable->mainContext());
    EXPECT_TRUE(std::filesystem::exists(icons / "listed.png"));

    // Two of the names come down to listed.png, so the second of them meets a file that is already
    // gone and must not fail.
    store.deleteUnreferenced({"trashed.png", "listed.png", "x/listed.png", "active.png"}, context);
    EXPECT_TRUE(std::filesystem::exists(icons / "trashed.png"));
    EXPECT_TRUE(std::filesystem::exists(icons / "active.png"));
    EXPECT_FALSE(std::filesystem::exists(icons / "listed.png"));
}

TEST(IconStoreFolderTest, IconsLiveInTheAccountFolderAndThePreviewKeepsItsOwn) {
    // Supplies only a fixed account folder; the session check does nothing.
    class Account : public AccountSession {
    public:
        std::filesystem::path localDirectory() const override { return "/data/Kelvo/Accounts/abc"; }
        void requireWritableSession() const override {}
    } account;
    const AppPaths release("com.kelvo.app", "/config", "/data");
    const AppPaths preview("com.kelvo.preview", "/config", "/data");
    EXPECT_EQ(IconStore::directoryFor(account, false, release), "/data/Kelvo/Accounts/abc/Icons");
    // With the preview flag set the account's folder plays no part, and the path comes from the
    // application paths.
    EXPECT_EQ(IconStore::directoryFor(account, true, preview), "/data/KelvoPreview/Icons");
}

}  // namespace
}  // namespace kelvo
