#include <optional>
#include <stdexcept>

#include "FuzzInput.hpp"
#include "KelvoCore/Support/Json.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/Sync/BackupCodec.hpp"
#include "KelvoCore/Sync/BackupFileReader.hpp"

namespace {

using namespace kelvo;

// The fast reader takes a document only as the general reader would: what it reads, built values
// read the same, member for member, whatever order the members come in.
void checkFastReader(std::string_view text) {
    constexpr std::size_t builtBytes = 4 * BackupCodec::maxBytes;
    const std::optional<BackupFile> fast = BackupFileReader::read(text, builtBytes, BackupCodec::maxEvents);
    if (!fast) return;
    std::optional<BackupFile> general;
    try {
        general = BackupFile::fromJson(json::parse(text, BackupFile::jsonShape(), builtBytes));
    } catch (const std::exception&) {
        __builtin_trap();
    }
    std::string fastText, generalText;
    try {
        fastText = fast->prettyText();
    } catch (const std::exception&) {
        fastText = "refused";
    }
    try {
        generalText = general->prettyText();
    } catch (const std::exception&) {
        generalText = "refused";
    }
    if (fastText != generalText) __builtin_trap();
}

}  // namespace

// A backup file chosen by the user: decoded and every record validated, or refused with an error.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzzInput(data, size);
    checkFastReader(text);
    try {
        const BackupFile file = BackupCodec::decode(text, TimeZone::utc());
        for (const BackupEvent& record : file.events) record.validate(TimeZone::utc());
    } catch (const std::exception&) {
    }
    return 0;
}
