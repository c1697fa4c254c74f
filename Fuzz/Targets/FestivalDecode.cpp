/*
 * Feeds the input to the festival decoder, where a standard exception counts as a refusal, not a
 * failure.
 */
#include <stdexcept>

#include "FuzzInput.hpp"
#include "KelvoCore/Editing/FestivalStore.hpp"

// The festival library file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        (void)kelvo::FestivalStore::decode(fuzzInput(data, size));
    } catch (const std::exception&) {
    }
    return 0;
}
