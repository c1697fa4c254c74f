#include "FuzzInput.hpp"
#include "KelvoCore/WidgetArchive/WidgetDeepLink.hpp"

// Links arrive from anything that can open a URL; a link that names a day is exactly the link we
// would write for that day, up to the case of its id.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view url = fuzzInput(data, size);
    for (const bool preview : {false, true}) {
        if (const auto id = kelvo::WidgetDeepLink::eventID(url, preview)) {
            const std::string written = kelvo::WidgetDeepLink::url(id, preview);
            if (written.size() != url.size() || kelvo::WidgetDeepLink::eventID(written, preview) != id) __builtin_trap();
        }
    }
    return 0;
}
