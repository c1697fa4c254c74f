/*
 * Loads the festival rows from the bundled file, or from a fallback path when no bundled file
 * exists, and leaves the parsing to the store class.
 */
#include "Kelvo/Services/Appearance/FestivalLibrary.hpp"

#include <string_view>

#include <QFile>

#include "KelvoCore/Editing/FestivalStore.hpp"

namespace kelvo {

FestivalLibrary::Places FestivalLibrary::applicationPlaces() {
    Places places{QStringLiteral(":/kelvo/resources/festivals.json"), std::nullopt};
#if KELVO_DEVELOPMENT_RESOURCES
    std::error_code error;
    // The error-code form does not throw; without a readable working directory there is simply no
    // fallback.
    const std::filesystem::path workingDirectory = std::filesystem::current_path(error);
    if (!error) places.fallbackFile = workingDirectory / "Resources" / "festivals.json";
#endif
    return places;
}

std::vector<Festival> FestivalLibrary::load(const Places& places) {
    if (!QFile::exists(places.bundledFile)) {
        if (places.fallbackFile) return FestivalStore::load(*places.fallbackFile);
        return {};
    }
    QFile file(places.bundledFile);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const qint64 limit = static_cast<qint64>(FestivalStore::maximumFileSize);
    // Asking for one byte beyond the limit tells a file of exactly the limit, which is accepted,
    // from a longer one.
    const QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit) return {};
    return FestivalStore::decode(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace kelvo
