/*
 * Checks SHA-256 and Base64 against known answers and against themselves: a digest built from
 * pieces must equal the digest of the whole, and decoding must undo encoding. The decoder is
 * strict, which makes empty input lopsided: no bytes encode to empty text, yet empty text is
 * refused.
 */
#include <gtest/gtest.h>

#include "KelvoCore/Support/Base64.hpp"
#include "KelvoCore/Support/Digest.hpp"

namespace kelvo {

TEST(DigestTests, Sha256IsLowerCaseHex) {
    EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // The explicit length keeps both bytes; read as a C string, the text would end at the leading
    // zero.
    EXPECT_EQ(sha256Hex(std::string("\0\xff", 2)).size(), 64u);
}

TEST(DigestTests, PiecewiseSha256MatchesTheWholeDigestWhereverTheBytesAreCut) {
    std::string bytes(200'000, '\0');
    // The pattern repeats every 253 bytes, out of step with the 64-byte blocks of SHA-256, so
    // neighbouring blocks differ.
    for (std::size_t index = 0; index < bytes.size(); ++index) bytes[index] = static_cast<char>(index * 31 % 253);
    // Pieces of 63 bytes leave a block partly filled, 64 ends exactly on a block, and 65,537 is
    // one byte more than 1024 blocks.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{65'537}, bytes.size()}) {
        SCOPED_TRACE(piece);
        Sha256 hasher;
        for (std::size_t offset = 0; offset < bytes.size(); offset += piece) {
            // substr shortens the last piece: with pieces of 63 bytes it holds 38.
            hasher.update(std::string_view(bytes).substr(offset, piece));
        }
        EXPECT_EQ(hasher.finishHex(), sha256Hex(bytes));
    }
    EXPECT_EQ(Sha256().finishHex(), sha256Hex(""));
}

// The cases end in two, one and no padding signs. The bytes fb ff fe give the values 62, 63, 63,
// 62 and so both signs that differ in the URL alphabet.
TEST(Base64Tests, EncodesStandardPaddedText) {
    const struct {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"},
        {std::string("\xfb\xff\xfe", 3), "+//+"},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(base64Encode(testCase.bytes), testCase.text);
        EXPECT_EQ(base64Decode(testCase.text), testCase.bytes) << testCase.text;
    }
    EXPECT_EQ(base64Encode(""), "");
    std::string all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
    EXPECT_EQ(base64Decode(base64Encode(all)), all);
    // A hundred bytes become 136 characters, longer than the 76 at which MIME encoders break a
    // line.
    EXPECT_EQ(base64Encode(std::string(100, 'x')).find('\n'), std::string::npos);
}

TEST(Base64Tests, DecoderRefusesAnythingButCanonicalShape) {
    for (const char* text : {
             "",           // empty
             "Zg",         // unpadded
             "Zg=",        // length not a multiple of four
             "Zm9v\n",     // line break
             " Zm9v",      // blank
             "Zm 9",       // blank inside
             "Z===",       // too much padding
             "Zg==Zg==",   // padding before the end
             "Zm=v",       // padding inside a group
             "Zm9-",       // URL alphabet
             "Zm9_",       // URL alphabet
             "Zm9v====",   // a group of padding only
         }) {
        EXPECT_FALSE(base64Decode(text).has_value()) << '"' << text << '"';
    }
}

}  // namespace kelvo
