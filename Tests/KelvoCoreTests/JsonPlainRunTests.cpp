#include <gtest/gtest.h>

#include <random>
#include <string>

#include "KelvoCore/Support/JsonPlainRun.hpp"

namespace kelvo {
namespace {

// Byte by byte, as the grammar says.
std::size_t plainRunByBytes(const std::string& text, bool stopAtSlash) {
    std::size_t length = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x80 || byte == '"' || byte == '\\' || (stopAtSlash && byte == '/')) break;
        ++length;
    }
    return length;
}

// Every byte value at every place of two words and a tail, so that each lane of the word-wide test
// meets each byte; then texts with several stops.
TEST(JsonPlainRunTests, StopsAtTheFirstByteTheTextCannotHoldAsItStands) {
    for (const bool stopAtSlash : {false, true}) {
        for (std::size_t place = 0; place < 19; ++place) {
            for (int byte = 0; byte < 256; ++byte) {
                std::string text(19, 'k');
                text[place] = static_cast<char>(byte);
                ASSERT_EQ(json::plainRunLength(text.data(), text.size(), stopAtSlash), plainRunByBytes(text, stopAtSlash))
                    << "byte " << byte << " at " << place << (stopAtSlash ? " stopping at slashes" : "");
            }
        }
    }
    std::mt19937 random(8);
    const std::string bytes = std::string("aZ09 ~!/\"\\\x1f\x7f\x80\xff", 14) + '\0';
    for (int trial = 0; trial < 20'000; ++trial) {
        std::string text(random() % 40, 'x');
        for (char& c : text) {
            if (random() % 6 == 0) c = bytes[random() % bytes.size()];
        }
        const bool stopAtSlash = trial % 2 == 0;
        ASSERT_EQ(json::plainRunLength(text.data(), text.size(), stopAtSlash), plainRunByBytes(text, stopAtSlash)) << text;
    }
}

}  // namespace
}  // namespace kelvo
