#include "Kelvo/Services/Appearance/IconStore.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <mutex>
#include <set>
#include <unordered_map>

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include "Kelvo/Services/Account/AccountSession.hpp"
#include "Kelvo/Services/Publishing/PNGEncoding.hpp"
#include "Kelvo/Services/Shell/AppRuntime.hpp"
#include "Kelvo/Services/Store/IconFiles.hpp"
#include "KelvoCore/Support/FileError.hpp"
#include "KelvoCore/Support/UUID.hpp"
#include "KelvoFiles/AtomicFile.hpp"
#include "KelvoFiles/PrivateFolders.hpp"
#include "KelvoFiles/RegularFile.hpp"
#include "KelvoPlatform/AppPaths.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"

namespace kelvo {
namespace {

constexpr double thumbnailPixelRatio = 2;

struct PictureLimits {
    int maxSide;
    long long maxPixels;
    // Longer side of the result; 0 keeps the picture's own size.
    int fitSide;
};

// The widest pixel a decoder hands back: four channels of 32-bit floats. A header's sample depth is
// not known before decoding, and 16-bit pictures decode to 8 bytes a pixel.
constexpr long long widestDecodedPixelBytes = 16;

// Qt's allocation limit is one for the whole process: a decode holds it for the time it reads, and
// puts back what it found, so a decode on another thread or any other reader is not bound by it.
class ScopedAllocationLimit {
public:
    explicit ScopedAllocationLimit(long long bytes) : lock_(mutex()), previous_(QImageReader::allocationLimit()) {
        constexpr long long megabyte = 1024 * 1024;
        QImageReader::setAllocationLimit(static_cast<int>((bytes + megabyte - 1) / megabyte));
    }
    ~ScopedAllocationLimit() { QImageReader::setAllocationLimit(previous_); }
    ScopedAllocationLimit(const ScopedAllocationLimit&) = delete;
    ScopedAllocationLimit& operator=(const ScopedAllocationLimit&) = delete;

private:
    static std::mutex& mutex() {
        static std::mutex shared;
        return shared;
    }
    std::lock_guard<std::mutex> lock_;
    int previous_;
};

// Decodes only what the header admits: the size is checked before any pixel is decoded, and the
// decoder may not allocate beyond what that many pixels take at the widest.
std::optional<QImage> decodePicture(const QByteArray& bytes, const PictureLimits& limits) {
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
    // Imported icons keep their original bytes, so a ".png" file may hold any format.
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() < 1 || size.height() < 1) return std::nullopt;
    if (size.width() > limits.maxSide || size.height() > limits.maxSide) return std::nullopt;
    const long long pixels = static_cast<long long>(size.width()) * size.height();
    if (pixels > limits.maxPixels) return std::nullopt;
    reader.setAutoTransform(true);
    const int longer = std::max(size.width(), size.height());
    if (limits.fitSide > 0 && longer > limits.fitSide) {
        const double factor = static_cast<double>(limits.fitSide) / longer;
        reader.setScaledSize(QSize(std::max(1, static_cast<int>(std::lround(size.width() * factor))),
                                   std::max(1, static_cast<int>(std::lround(size.height() * factor)))));
    }
    QImage image;
    {
        const ScopedAllocationLimit limit(pixels * widestDecodedPixelBytes);
        image = reader.read();
    }
    if (image.isNull()) return std::nullopt;
    image.setDevicePixelRatio(1);
    return image;
}

const PictureLimits storedIconLimits{IconStore::maxImageSide,
                                     static_cast<long long>(IconStore::maxImageSide) * IconStore::maxImageSide,
                                     IconStore::storedSide};
const PictureLimits cropSourceLimits{IconStore::maxCropSourceSide, IconStore::maxCropSourcePixels,
                                     IconStore::cropSourceSide};
const PictureLimits fittedIconLimits{IconStore::maxCropSourceSide, IconStore::maxCropSourcePixels,
                                     IconStore::storedSide};
// Files of the folder are drawn as they are; any picture the cropper admits may be one.
const PictureLimits iconFileLimits{IconStore::maxCropSourceSide, IconStore::maxCropSourcePixels, 0};

QByteArray bytesOf(const std::string& bytes) {
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string lastComponent(const std::string& name) { return std::filesystem::path(name).filename().string(); }

// A removal never follows a link and never takes a folder.
void unlinkRegularFile(const std::filesystem::path& directory, const std::string& name) {
    const auto file = IconFiles::path(directory, name);
    if (!file) return;
    struct stat status {};
    if (::lstat(file->c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return;
    ::unlink(file->c_str());
}

std::vector<std::shared_ptr<ModelObject>> everyDay(ModelContext& context) {
    return context.fetch(FetchDescriptor{&EventEntity::description(), Predicate::all()});
}

}  // namespace

IconStore::IconStore(std::function<std::filesystem::path()> directory)
    : directory_(std::move(directory)), cache_(cacheEntries) {}

std::filesystem::path IconStore::directoryFor(const AccountSession& account, bool isPreview, const AppPaths& paths) {
    return (isPreview ? paths.applicationSupport() : account.localDirectory()) / "Icons";
}

IconStore& IconStore::shared() {
    static IconStore store([] {
        return directoryFor(AccountSession::current(), AppRuntime::isPreview(), AppPaths::current());
    });
    return store;
}

std::filesystem::path IconStore::directory() const { return directory_(); }

std::string IconStore::savePNG(const QImage& image) {
    const std::optional<QByteArray> encoded = PNGEncoding::encode(image);
    if (!encoded) throw FileError(FileError::Kind::writeFailed);
    const QByteArray& png = *encoded;
    const std::filesystem::path folder = directory();
    if (const std::error_code error = PrivateFolders::create(folder)) throw FileError::writing(error);
    const std::string name = UUID::random().uuidString() + ".png";
    if (const std::error_code error =
            AtomicFile::write(folder / name, std::string_view(png.constData(), static_cast<std::size_t>(png.size())))) {
        throw FileError::writing(error);
    }
    cache_.insert(QString::fromStdString(name), new QImage(image), 1);
    return name;
}

void IconStore::remove(const std::optional<std::string>& name) {
    if (!name) return;
    cache_.clear();
    unlinkRegularFile(directory(), *name);
}

std::optional<QImage> IconStore::load(const std::optional<std::string>& name) {
    if (!name || name->empty()) return std::nullopt;
    const QString key = QString::fromStdString(*name);
    if (const QImage* cached = cache_.object(key)) return *cached;
    const auto bytes = IconFiles::read(directory(), *name);
    if (!bytes) return std::nullopt;
    auto image = decodePicture(bytesOf(*bytes), iconFileLimits);
    if (!image) return std::nullopt;
    cache_.insert(key, new QImage(*image), 1);
    return image;
}

std::optional<QImage> IconStore::loadThumbnail(const std::optional<std::string>& name, double pointSize,
                                               double cornerRadius) {
    if (!name) return std::nullopt;
    const QString key = thumbnailKey(*name, pointSize);
    if (const QImage* cached = cache_.object(key)) return *cached;
    const auto source = load(name);
    if (!source) return std::nullopt;

    const int pixels = std::max(1, static_cast<int>(std::ceil(pointSize * thumbnailPixelRatio)));
    QImage thumbnail(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    thumbnail.fill(Qt::transparent);
    thumbnail.setDevicePixelRatio(thumbnailPixelRatio);
    {
        QPainter painter(&thumbnail);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF square(0, 0, pointSize, pointSize);
        QPainterPath clip;
        clip.addRoundedRect(square, cornerRadius, cornerRadius);
        painter.setClipPath(clip);
        painter.drawImage(square, *source, QRectF(source->rect()));
    }
    cache_.insert(key, new QImage(thumbnail), 1);
    return thumbnail;
}

bool IconStore::materialize(const std::string& name, const QByteArray& data) {
    try {
        validatedImage(data);
    } catch (const FileError&) {
        return false;
    }
    return writeIcon(name, data);
}

bool IconStore::writeIcon(const std::string& name, const QByteArray& data) {
    const std::filesystem::path folder = directory();
    const auto file = IconFiles::path(folder, name);
    if (!file) return false;
    const std::string_view bytes(data.constData(), static_cast<std::size_t>(data.size()));
    if (const auto held = RegularFile::read(*file, bytes.size()); !held.error && held.bytes == bytes) return false;
    if (PrivateFolders::create(folder)) return false;
    if (AtomicFile::write(*file, bytes)) return false;
    cache_.clear();
    return true;
}

namespace {

// A folder's device, inode and modification time: any file made, removed or renamed in it moves
// them; a folder that does not exist has a state of its own, which making it moves. Absent when it
// cannot be read, or when it changed so recently that another change within the clock's resolution
// could leave the time as it is.
std::optional<std::array<std::int64_t, 4>> settledFolderState(const std::filesystem::path& folder) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) {
        if (errno == ENOENT) return std::array<std::int64_t, 4>{-1, -1, -1, -1};
        return std::nullopt;
    }
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    if (now.tv_sec - status.st_mtim.tv_sec < 2) return std::nullopt;
    return std::array<std::int64_t, 4>{static_cast<std::int64_t>(status.st_dev), static_cast<std::int64_t>(status.st_ino),
                                       status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
}

}  // namespace

void IconStore::materializeMissingAgain(ModelContext& context) {
    if (completeFolder_ && completeFolder_ == settledFolderState(directory())) return;
    materializeMissing(context);
}

void IconStore::materializeMissing(ModelContext& context) {
    // Read before the pass: a file removed while it runs moves the folder past this state.
    const auto folderBefore = settledFolderState(directory());
    const bool folderUnchanged = completeFolder_ && completeFolder_ == folderBefore;
    completeFolder_.reset();
    // A name kept for a day gone since is harmless: its file is still there while the folder is unchanged.
    if (!folderUnchanged) namesInPlace_.clear();
    bool everyFileInPlace = true;
    std::vector<std::shared_ptr<ModelObject>> days;
    try {
        days = context.fetch(EventEntity::withIconFile());
    } catch (const std::exception&) {
        return;
    }
    const std::filesystem::path folder = directory();
    // Read at the first missing file, all at once: a day's own count costs a read of the store each.
    std::optional<std::unordered_map<std::int64_t, std::int64_t>> storedCounts;
    const auto byteCountOf = [&](const ModelObject& day) -> std::optional<std::int64_t> {
        if (!day.persistentID()) return day.byteCount(EventEntity::iconImageData);
        if (!storedCounts) storedCounts = context.storedByteCounts(EventEntity::description(), EventEntity::iconImageData);
        const auto found = storedCounts->find(*day.persistentID());
        return found == storedCounts->end() ? std::nullopt : std::optional<std::int64_t>(found->second);
    };
    for (const auto& day : days) {
        const auto name = day->get(EventEntity::iconFile);
        if (!name) continue;
        // Runs at every conflict refresh: a file already there costs one lstat (none while the
        // folder is unchanged), its day's image is neither read from the store nor decoded.
        if (folderUnchanged && namesInPlace_.contains(*name)) continue;
        const auto file = IconFiles::path(folder, *name);
        struct stat status {};
        if (!file || ::lstat(file->c_str(), &status) == 0) {
            namesInPlace_.insert(*name);
            continue;
        }
        // Bytes that are no picture stay so; reading and decoding them again at every refresh costs
        // for nothing.
        const auto byteCount = byteCountOf(*day);
        if (!byteCount) continue;
        std::string refusal = *name + '\n' + std::to_string(*byteCount);
        if (undecodable_.contains(refusal)) continue;
        const auto bytes = day->get(EventEntity::iconImageData);
        if (!bytes) continue;
        const QByteArray data = bytesOf(bytes->bytes);
        try {
            validatedImage(data);
        } catch (const FileError&) {
            undecodable_.insert(std::move(refusal));
            continue;
        }
        everyFileInPlace = false;
        writeIcon(*name, data);
    }
    // Files that cannot be written stay missing at every pass, so they leave the folder complete.
    if (everyFileInPlace) completeFolder_ = folderBefore;
}

void IconStore::deleteUnreferenced(const std::vector<std::string>& names, ModelContext& context) {
    if (names.empty()) return;
    std::set<std::string> referenced;
    try {
        for (const auto& day : everyDay(context)) {
            if (const auto name = day->get(EventEntity::iconFile)) referenced.insert(lastComponent(*name));
        }
    } catch (const std::exception&) {
        return;
    }
    const std::filesystem::path folder = directory();
    for (const std::string& name : std::set<std::string>(names.begin(), names.end())) {
        if (referenced.contains(lastComponent(name))) continue;
        cache_.clear();
        unlinkRegularFile(folder, name);
    }
}

QImage IconStore::validatedImage(const QByteArray& data) {
    if (static_cast<std::size_t>(data.size()) > maxImageBytes) throw FileError(FileError::Kind::corrupt);
    auto image = decodePicture(data, storedIconLimits);
    if (!image) throw FileError(FileError::Kind::corrupt);
    return *image;
}

std::optional<QImage> IconStore::fittedImage(const QByteArray& data) {
    if (static_cast<std::size_t>(data.size()) > maxCropSourceBytes) return std::nullopt;
    return decodePicture(data, fittedIconLimits);
}

QImage IconStore::cropSource(const std::filesystem::path& file) {
    const auto contents = RegularFile::read(file, maxCropSourceBytes);
    if (contents.error == RegularFileError::tooLarge || contents.error == RegularFileError::notRegularFile) {
        throw FileError(FileError::Kind::corrupt, contents.error);
    }
    if (contents.error) throw FileError::reading(contents.error);
    auto image = decodePicture(bytesOf(contents.bytes), cropSourceLimits);
    if (!image) throw FileError(FileError::Kind::corrupt);
    return *image;
}

QString IconStore::thumbnailKey(const std::string& name, double pointSize) {
    char digits[32];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), pointSize);
    std::string size(digits, written.ptr);
    // The shortest text that reads back, always with a fractional part: 64 is "64.0".
    if (size.find_first_of(".en") == std::string::npos) size += ".0";
    return QString::fromStdString(name + "-" + size);
}

}  // namespace kelvo
