#include <stdexcept>

#include "FuzzInput.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/Sync/BackupCodec.hpp"

// A backup file chosen by the user: decoded and every record validated, or refused with an error.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const kelvo::BackupFile file = kelvo::BackupCodec::decode(fuzzInput(data, size), kelvo::TimeZone::utc());
        for (const kelvo::BackupEvent& record : file.events) record.validate(kelvo::TimeZone::utc());
    } catch (const std::exception&) {
    }
    return 0;
}
