#include <stdexcept>

#include "FuzzInput.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/WidgetArchive/WidgetArchive.hpp"
#include "KelvoCore/WidgetArchive/WidgetProjection.hpp"

// The archive the desktop widgets read: decoded, then projected into rows as the widgets do, for
// the list and for its first day alone.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const kelvo::WidgetArchive archive = kelvo::WidgetArchive::decode(fuzzInput(data, size));
        const kelvo::Date now(800'000'000);
        (void)kelvo::WidgetProjection::days(archive, now, kelvo::TimeZone::utc(), std::nullopt, true, 6);
        if (!archive.events.empty()) {
            (void)kelvo::WidgetProjection::days(archive, now, kelvo::TimeZone::utc(), archive.events.front().id,
                                                false, 1);
        }
    } catch (const std::exception&) {
    }
    return 0;
}
