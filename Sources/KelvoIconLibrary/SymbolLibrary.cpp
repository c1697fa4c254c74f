/*
 * Loads interface symbols by name from the built-in resources and shares each parsed image through
 * one locked cache. A name is checked before it reaches the cache or a path.
 */
#include "KelvoIconLibrary/SymbolLibrary.hpp"

#include <mutex>
#include <unordered_map>

#include <QFile>

namespace kelvo {
namespace {

struct SymbolCache {
    std::mutex lock;
    std::unordered_map<std::string, std::shared_ptr<const TemplateImage>> images;
};

SymbolCache& symbolCache() {
    static SymbolCache cache;
    return cache;
}

// Names are ours, but they become a resource path: letters, digits and dots only.
bool isSymbolName(const std::string& name) {
    if (name.empty()) return false;
    for (const char character : name) {
        // Upper case and slashes are refused, so "Leaf" or "a/b" gives no image and a name stays a
        // single path component.
        const bool allowed = (character >= 'a' && character <= 'z') || (character >= '0' && character <= '9') ||
                             character == '.';
        if (!allowed) return false;
    }
    return true;
}

}  // namespace

std::shared_ptr<const TemplateImage> SymbolLibrary::image(const std::string& name) {
    if (!isSymbolName(name)) return nullptr;
    SymbolCache& cache = symbolCache();
    // Held through the load, so two threads asking for the same new symbol parse it once.
    std::lock_guard lock(cache.lock);
    if (const auto cached = cache.images.find(name); cached != cache.images.end()) return cached->second;

    QFile file(QStringLiteral(":/KelvoSymbols/symbols/") + QString::fromStdString(name) + QStringLiteral(".svg"));
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    std::shared_ptr<const TemplateImage> image = TemplateImage::fromSvg(file.readAll());
    // Failures are not stored; the next call opens the file again.
    if (image) cache.images.emplace(name, image);
    return image;
}

}  // namespace kelvo
