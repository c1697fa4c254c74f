/*
 * Times turning 512-pixel PNG icons into 64-point thumbnails, once from the files and once from
 * the cache. Both runs share one folder of 100 icons, built on first use and deleted when the
 * program ends. The cold run makes a new IconStore in each iteration, while the cached run keeps
 * one store and fills it before the clock starts.
 */
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <QColor>
#include <QImage>

#include "Kelvo/Services/Appearance/IconStore.hpp"

namespace kelvo {
namespace {

constexpr int iconCount = 100;
constexpr int iconSide = 512;

// A folder of distinct 512-pixel icons, written once for every run of the program.
class IconFolder {
public:
    IconFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelvo-icons-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
        // The writer asks for its folder through this lambda, so path_ has to be set before the
        // first savePNG.
        IconStore writer([this] { return path_; });
        for (int index = 0; index < iconCount; ++index) {
            QImage image(iconSide, iconSide, QImage::Format_ARGB32);
            for (int y = 0; y < iconSide; ++y) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                // The index shifts red and blue so that no two icons are alike: the pixel at 0,0
                // is 0,0,0 in icon 0 and 99,0,198 in icon 99.
                for (int x = 0; x < iconSide; ++x) line[x] = qRgba((x + index) & 0xFF, (y * 3) & 0xFF, index * 2, 255);
            }
            names_.push_back(writer.savePNG(image));
        }
    }
    ~IconFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }
    const std::vector<std::string>& names() const { return names_; }

private:
    std::filesystem::path path_;
    std::vector<std::string> names_;
};

const IconFolder& icons() {
    static const IconFolder folder;
    return folder;
}

// Every icon read from its file, decoded and drawn as a 64-point thumbnail.
void BM_IconThumbnailsCold(benchmark::State& state) {
    const IconFolder& folder = icons();
    for (auto _ : state) {
        IconStore store([&] { return folder.path(); });
        for (const auto& name : folder.names()) benchmark::DoNotOptimize(store.loadThumbnail(name, 64, 12));
    }
    state.SetItemsProcessed(state.iterations() * iconCount);
}
BENCHMARK(BM_IconThumbnailsCold)->Unit(benchmark::kMillisecond);

// The same thumbnails again: the 64-entry cache holds the most recent ones.
void BM_IconThumbnailsCached(benchmark::State& state) {
    const IconFolder& folder = icons();
    IconStore store([&] { return folder.path(); });
    // 32 names fit in the 64 entries. Cycling through all 100 would push each thumbnail out before
    // its next turn.
    const std::vector<std::string> cached(folder.names().begin(), folder.names().begin() + 32);
    for (const auto& name : cached) store.loadThumbnail(name, 64, 12);
    for (auto _ : state) {
        for (const auto& name : cached) benchmark::DoNotOptimize(store.loadThumbnail(name, 64, 12));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(cached.size()));
}
BENCHMARK(BM_IconThumbnailsCached)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kelvo
