#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <array>
#include <cstdint>
#include <set>
#include <unordered_set>
#include <string>
#include <vector>

#include <QCache>
#include <QImage>
#include <QString>

#include "Kelvo/Services/Store/StoreNeighbours.hpp"

class QByteArray;

namespace kelvo {

class AccountSession;
class AppPaths;

// The days' custom icon images as PNG files in the Icons folder of the current local copy, and
// the one cache that every drawing of a custom icon goes through. Names reach files only through
// IconFiles: a name that is not a safe icon file name stands for no file at all. One thread at a
// time uses an instance: the shared one is the main thread's; a widget build off it makes its own.
class IconStore : public IconStoreAccess {
public:
    static constexpr std::size_t maxImageBytes = 2'000'000;
    static constexpr int maxImageSide = 4096;
    static constexpr int storedSide = 512;
    static constexpr std::size_t maxCropSourceBytes = 19'999'999;
    static constexpr int maxCropSourceSide = 16'384;
    static constexpr long long maxCropSourcePixels = 100'000'000;
    static constexpr int cropSourceSide = 2048;
    static constexpr int cacheEntries = 64;

    // The folder is asked for at every use, so it follows the account folder.
    explicit IconStore(std::function<std::filesystem::path()> directory);

    // Icons in the account's local folder; the preview's own folder below Application Support.
    static std::filesystem::path directoryFor(const AccountSession& account, bool isPreview, const AppPaths& paths);
    // The process's store over AccountSession::current(); first use on the main thread.
    static IconStore& shared();

    std::filesystem::path directory() const override;

    // Writes the image as a new PNG file and gives its name ("<UUID>.png"). Throws FileError:
    // writeFailed when the image cannot become a PNG, else the folder's or the write's error.
    std::string savePNG(const QImage& image) override;
    // Empties the cache and unlinks the file when it is a regular file; never a folder, never
    // through a link. Failures are ignored.
    void remove(const std::optional<std::string>& name) override;
    std::optional<QImage> load(const std::optional<std::string>& name);
    // A square of `pointSize` points at pixel ratio 2, the source stretched over it inside a
    // rounded clip. Cached by name and size only: the first radius asked for holds until the
    // cache is emptied.
    std::optional<QImage> loadThumbnail(const std::optional<std::string>& name, double pointSize, double cornerRadius);
    // Writes the bytes unchanged when they pass validatedImage and the file does not hold them
    // already; true only when it wrote.
    bool materialize(const std::string& name, const QByteArray& data);
    void materializeMissing(ModelContext& context) override;
    // Nothing while the folder is as it was when a pass last found every file in place.
    void materializeMissingAgain(ModelContext& context) override;
    // Removes the files of the listed names that no day of the context, trashed ones included,
    // still names; nothing at all when the days cannot be fetched.
    void deleteUnreferenced(const std::vector<std::string>& names, ModelContext& context) override;

    // At most `maxImageBytes` of a picture of 1 to 4,096 pixels a side, turned upright and fitted
    // into 512 pixels. Throws FileError corrupt.
    static QImage validatedImage(const QByteArray& data);
    // Bytes the cropper would open (below 20,000,000 bytes, within its side and pixel limits),
    // turned upright and fitted into 512 pixels, as validatedImage keeps a picture; absent when they
    // do not decode.
    static std::optional<QImage> fittedImage(const QByteArray& data);
    // The picked file for the cropper, turned upright and fitted into 2,048 pixels. Refuses, as
    // FileError corrupt, files of 20,000,000 bytes or more, what is not a regular file, and
    // pictures over 16,384 pixels a side or 100 megapixels before decoding them; passes on the
    // file system's own error otherwise.
    static QImage cropSource(const std::filesystem::path& file);

    static QString thumbnailKey(const std::string& name, double pointSize);

private:
    // Writes the bytes unless the file holds them already; true only when it wrote.
    bool writeIcon(const std::string& name, const QByteArray& data);

    std::function<std::filesystem::path()> directory_;
    QCache<QString, QImage> cache_;
    // Names and sizes of day images that did not decode, which materializeMissing tries no more.
    std::set<std::string> undecodable_;
    // The folder's identity and modification time when a pass last found every file in place,
    // and the names it found: while the folder stays so, they need no look.
    std::optional<std::array<std::int64_t, 4>> completeFolder_;
    std::unordered_set<std::string> namesInPlace_;
};

}  // namespace kelvo
