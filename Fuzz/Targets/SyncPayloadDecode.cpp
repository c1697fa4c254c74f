#include <stdexcept>

#include "FuzzInput.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/Sync/EventSyncPayload.hpp"

// A day's payload as another computer wrote it: decoded, validated and read for its dates.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const kelvo::EventSyncPayload payload = kelvo::EventSyncPayload::decode(fuzzInput(data, size));
        (void)payload.dates().nextDate(kelvo::Date(800'000'000), kelvo::TimeZone::utc());
        payload.validate(payload.id, kelvo::TimeZone::utc());
    } catch (const std::exception&) {
    }
    return 0;
}
