#include <optional>
#include <string>
#include <vector>

#include <QByteArray>
#include <QImage>

#include "FuzzGui.hpp"
#include "FuzzInput.hpp"
#include "Kelvo/Services/Appearance/IconStore.hpp"
#include "KelvoCore/Support/FileError.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/Themes/ThemeTokens.hpp"
#include "KelvoCore/WidgetArchive/WidgetArchive.hpp"
#include "KelvoCore/WidgetArchive/WidgetProjection.hpp"
#include "KelvoWidgetSupport/WidgetCard/WidgetCardView.hpp"

namespace {

using namespace kelvo;

// A picture kept for a day is never larger than the stored side, whatever its header claims.
void checkFitted(const QImage& image) {
    if (image.isNull() || image.width() > IconStore::storedSide || image.height() > IconStore::storedSide) __builtin_trap();
}

// The widgets draw a day's picture from the archive; the card of one day shows it.
void drawWidgetCard(const std::string& bytes) {
    const Date now(800'000'000);
    const Event day(now);
    const WidgetArchive archive({WidgetEvent(day, false, 0, bytes)}, now, std::string("UTC"), "UTC", SortMode::daysAsc,
                                ThemeTokens::fallback(), ThemeTokens::fallback());
    const auto days = WidgetProjection::days(archive, now, TimeZone::utc(), std::nullopt, true, 1);
    for (const WidgetCardSize size : {WidgetCardSize::small, WidgetCardSize::medium}) {
        const WidgetCardView card(days, now, TimeZone::utc(), ThemeTokens::fallback(), size, WidgetCardKind::day,
                                  std::nullopt, false, WidgetAppearance::light);
        (void)card.body(QSizeF(329, 155));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    startGuiApplication(argc, argv);
    return 0;
}

// A picture from outside (an imported backup's or another computer's icon, a file picked for the
// cropper): decoded only within the size limits, and drawn by a widget card.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        checkFitted(IconStore::validatedImage(bytes));
    } catch (const FileError&) {
    }
    if (const std::optional<QImage> fitted = IconStore::fittedImage(bytes)) checkFitted(*fitted);
    drawWidgetCard(std::string(fuzzInput(data, size)));
    return 0;
}
