/*
 * Turns an icon id into a tintable image: the manifest decides whether the id counts, then the
 * matching file is read, parsed and cached. The root folder and the cache are process-wide, each
 * behind its own mutex. Loading holds the cache lock and takes the root lock briefly inside it; an
 * override swaps the root first and empties the cache afterwards.
 */
#include "KelvoIconLibrary/IconLibrary.hpp"

#include <algorithm>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <utility>

#include <QFile>
#include <QFileInfo>

#include "KelvoCore/Support/Json.hpp"

namespace kelvo {
namespace {

std::mutex& rootLock() {
    static std::mutex lock;
    return lock;
}

QString& currentRoot() {
    static QString root = QStringLiteral(":/KelvoIconLibrary");
    return root;
}

// Returns a copy made under the lock, so callers can build paths from it after the lock is
// released.
QString bundleRoot() {
    std::lock_guard lock(rootLock());
    return currentRoot();
}

std::optional<QByteArray> readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // A read that breaks off still returns the bytes it got, so the error is checked afterwards to
    // refuse a partial file.
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return bytes;
}

bool isRegularFile(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

// Held while a glyph loads, so an id is loaded at most once at a time.
struct ImageCache {
    std::mutex lock;
    std::unordered_map<std::string, std::shared_ptr<const TemplateImage>> images;
};

ImageCache& imageCache() {
    static ImageCache cache;
    return cache;
}

void emptyImageCache() {
    ImageCache& cache = imageCache();
    std::lock_guard lock(cache.lock);
    cache.images.clear();
}

}  // namespace

std::vector<std::string> IconLibrary::manifestIDs() {
    const std::optional<QByteArray> bytes = readFile(bundleRoot() + QStringLiteral("/manifest.json"));
    if (!bytes) return {};
    try {
        const json::Value manifest = json::parse(std::string_view(bytes->constData(), bytes->size()));
        if (!manifest.is_object()) return {};
        const auto icons = manifest.find("icons");
        if (icons == manifest.end() || !icons->is_array()) return {};
        std::vector<std::string> ids;
        ids.reserve(icons->size());
        for (const json::Value& id : *icons) {
            // One entry that is not a string voids the whole list, not just that entry.
            if (!id.is_string()) return {};
            ids.push_back(id.get<std::string>());
        }
        return ids;
    } catch (const json::DecodingError&) {
        return {};
    }
}

std::optional<QString> IconLibrary::resourcePath(const std::string& id) {
    // Checked before the id becomes part of a path, so only ids listed in the manifest reach the
    // file system.
    const std::vector<std::string> listed = manifestIDs();
    if (std::find(listed.begin(), listed.end(), id) == listed.end()) return std::nullopt;
    const QString stem = bundleRoot() + QStringLiteral("/icons/") + QString::fromStdString(id);
    // The SVG is tried first and wins when both files exist.
    for (const QString& path : {stem + QStringLiteral(".svg"), stem + QStringLiteral(".png")}) {
        if (isRegularFile(path)) return path;
    }
    return std::nullopt;
}

std::shared_ptr<const TemplateImage> IconLibrary::image(const std::string& id) {
    ImageCache& cache = imageCache();
    std::lock_guard lock(cache.lock);
    if (const auto cached = cache.images.find(id); cached != cache.images.end()) return cached->second;

    const std::optional<QString> path = resourcePath(id);
    if (!path) return nullptr;
    const std::optional<QByteArray> bytes = readFile(*path);
    if (!bytes) return nullptr;
    std::shared_ptr<const TemplateImage> image = path->endsWith(QStringLiteral(".svg"))
                                                     ? TemplateImage::fromSvg(*bytes)
                                                     : TemplateImage::fromBitmap(*bytes);
    if (image) cache.images.emplace(id, image);
    return image;
}

IconLibrary::ScopedBundleOverride::ScopedBundleOverride(QString root) {
    {
        // The inner scope drops the root lock before the cache lock is taken. `image` takes them
        // the other way round, cache then root, so holding both here could deadlock.
        std::lock_guard lock(rootLock());
        previous_ = std::exchange(currentRoot(), std::move(root));
    }
    // Must follow the swap: a load already under way may still store an image from the old root,
    // and this waits for its lock and then removes it.
    emptyImageCache();
}

IconLibrary::ScopedBundleOverride::~ScopedBundleOverride() {
    {
        std::lock_guard lock(rootLock());
        // Puts back the root found at construction, so nested overrides have to end in reverse
        // order.
        currentRoot() = std::move(previous_);
    }
    emptyImageCache();
}

}  // namespace kelvo
