#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "FuzzInput.hpp"
#include "KelvoCore/Support/Json.hpp"
#include "KelvoCore/Support/JsonEventReader.hpp"

namespace {

// Takes every part; only whether the fast reader accepts the text matters here.
class AnyEvents : public kelvo::json::EventHandler {
public:
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool signedInteger(std::int64_t) override { return true; }
    bool unsignedInteger(std::uint64_t) override { return true; }
    bool floating(double) override { return true; }
    bool string(std::string_view) override { return true; }
    bool key(std::string_view) override { return true; }
    bool beginObject() override { return true; }
    bool endObject() override { return true; }
    bool beginArray() override { return true; }
    bool endArray() override { return true; }
};

}  // namespace

// The JSON reader every decoder stands on, the writers it feeds, and the fast reader, which must
// never accept a text the general reader refuses.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    AnyEvents events;
    const bool readFast = kelvo::json::EventReader::read(fuzzInput(data, size), events);
    kelvo::json::Value value;
    try {
        value = kelvo::json::parse(fuzzInput(data, size));
    } catch (const std::exception&) {
        if (readFast) std::abort();
        return 0;
    }
    try {
        (void)kelvo::json::writeCompact(value, true);
        (void)kelvo::json::writePretty(value);
    } catch (const std::exception&) {
    }
    return 0;
}
