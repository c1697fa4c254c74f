/*
 * Counts, cuts, trims, normalizes, folds and checks UTF-8 text, mostly through ICU, and parses
 * decimal integers. Character work shares one break iterator per thread, which has to be given its
 * text and rewound before each walk. The canonical comparison and hash both rest on the NFC form.
 * Trimming and the validity functions step through the bytes directly, without a UTF-16 copy.
 * Failing to obtain an ICU object throws, whereas a failed normalization hands the text back
 * unchanged.
 */
#include "KelvoCore/Support/Unicode.hpp"

#include <functional>
#include <memory>
#include <stdexcept>

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

namespace kelvo::unicode {
namespace {

// Ill-formed bytes come out as U+FFFD, so a round trip through `toUTF8` alters such text.
icu::UnicodeString fromUTF8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUTF8(const icu::UnicodeString& text) {
    std::string result;
    text.toUTF8String(result);
    return result;
}

// The character iterator is made once per thread.
icu::BreakIterator& characterIterator() {
    // An iterator carries a text and a position, so threads cannot share one. Within a thread it
    // is reused, so a visitor must not start another walk. If creation throws, the next call on
    // the thread tries again.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) throw std::runtime_error("ICU could not create a character iterator");
        return made;
    }();
    return *iterator;
}

// Character boundaries of the text, in UTF-16 offsets.
template <typename Visit>
void forEachCharacterBoundary(const icu::UnicodeString& text, Visit visit) {
    icu::BreakIterator* iterator = &characterIterator();
    iterator->setText(text);
    // The start itself is not visited, only the end of each character: "e" with a combining accent
    // gives the single boundary 2, and empty text gives none.
    iterator->first();
    for (int32_t boundary = iterator->next(); boundary != icu::BreakIterator::DONE; boundary = iterator->next()) {
        if (!visit(boundary)) break;
    }
}

// The instance belongs to ICU and must not be deleted.
const icu::Normalizer2& nfcNormalizer() {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status) || !normalizer) throw std::runtime_error("ICU has no NFC normalizer");
    return *normalizer;
}

const icu::Normalizer2& nfdNormalizer() {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status) || !normalizer) throw std::runtime_error("ICU has no NFD normalizer");
    return *normalizer;
}

}  // namespace

std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    forEachCharacterBoundary(fromUTF8(text), [&](int32_t) {
        ++count;
        return true;
    });
    return count;
}

// Short text is settled by its byte count: 10 bytes against a maximum of 10 is false without
// running ICU.
bool hasMoreCharactersThan(std::string_view text, std::size_t maximum) {
    // Every character holds at least one code point and each takes a byte or more; an ill-formed
    // byte sequence reads as one replacement character per sequence.
    return text.size() > maximum && characterCount(text) > maximum;
}

std::string characterPrefix(std::string_view text, std::size_t count) {
    // The visitor counts from 1 and would never meet a count of 0, so the whole text would come
    // back.
    if (count == 0) return {};
    const icu::UnicodeString unicode = fromUTF8(text);
    // Stays at the full length when the text has fewer characters than asked for.
    int32_t end = unicode.length();
    std::size_t seen = 0;
    forEachCharacterBoundary(unicode, [&](int32_t boundary) {
        if (++seen == count) {
            end = boundary;
            return false;
        }
        return true;
    });
    // The temporary substring points into `unicode`, so it is converted while that is still alive.
    return toUTF8(unicode.tempSubString(0, end));
}

std::string characterPrefixWithin(std::string_view text, std::size_t maximumBytes) {
    if (text.size() <= maximumBytes) return std::string(text);
    // Over UTF-8 text the iterator's boundaries are byte offsets.
    UErrorCode status = U_ZERO_ERROR;
    UText* utf8 = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    icu::BreakIterator& iterator = characterIterator();
    // The iterator keeps referring to this text after the function returns, so its next user has
    // to set a new one before moving it.
    iterator.setText(utf8, status);
    // The end of the last whole character that fits. It stays 0 when ICU fails or the first
    // character is already too long: "e" with a combining accent takes 3 bytes, so a limit of 2
    // gives an empty string.
    std::size_t end = 0;
    if (U_SUCCESS(status)) {
        iterator.first();
        for (int32_t boundary = iterator.next();
             boundary != icu::BreakIterator::DONE && static_cast<std::size_t>(boundary) <= maximumBytes;
             boundary = iterator.next()) {
            end = static_cast<std::size_t>(boundary);
        }
    }
    utext_close(utf8);
    return std::string(text.substr(0, end));
}

bool isWhitespace(char32_t scalar, WhitespaceSet set) {
    const auto category = u_charType(static_cast<UChar32>(scalar));
    if (set == WhitespaceSet::whitespaces) return scalar == U'\t' || category == U_SPACE_SEPARATOR;
    // Tab to carriage return and U+0085 are control characters by category, so they are matched by
    // value.
    return (scalar >= 0x09 && scalar <= 0x0D) || scalar == 0x85 || category == U_SPACE_SEPARATOR ||
           category == U_LINE_SEPARATOR || category == U_PARAGRAPH_SEPARATOR;
}

std::string trimming(std::string_view text, WhitespaceSet set) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t start = 0;
    while (start < length) {
        int32_t next = start;
        UChar32 scalar = 0;
        U8_NEXT(bytes, next, length, scalar);
        // A negative scalar marks ill-formed bytes, which end the trimming and are kept. `start`
        // moves only once the scalar has passed as whitespace.
        if (scalar < 0 || !isWhitespace(static_cast<char32_t>(scalar), set)) break;
        start = next;
    }
    int32_t end = length;
    // Stopping at `start` makes text of nothing but whitespace come out empty.
    while (end > start) {
        int32_t previous = end;
        UChar32 scalar = 0;
        U8_PREV(bytes, 0, previous, scalar);
        if (scalar < 0 || !isWhitespace(static_cast<char32_t>(scalar), set)) break;
        end = previous;
    }
    return std::string(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
}

std::string nfc(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString normalized = nfcNormalizer().normalize(fromUTF8(text), status);
    if (U_FAILURE(status)) return std::string(text);
    return toUTF8(normalized);
}

bool canonicallyEqual(std::string_view a, std::string_view b) {
    // Identical bytes need no normalizing; otherwise a composed "é" equals "e" with a combining
    // accent.
    return a == b || nfc(a) == nfc(b);
}

std::size_t canonicalHash(std::string_view text) {
    // Hashes the same form that `canonicallyEqual` compares, so equal texts have equal hashes.
    return std::hash<std::string>{}(nfc(text));
}

std::string caselessForm(std::string_view text) {
    // Plain ASCII folds to its lower case and is already composed.
    bool ascii = true;
    for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) {
        std::string lowered(text);
        for (char& c : lowered) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return lowered;
    }
    UErrorCode status = U_ZERO_ERROR;
    // Decomposing first lets the folding see base letters apart from their accents, and composing
    // afterwards gives one spelling: "É" becomes "é" however it was written. Folding can lengthen
    // text, as "Straße" becomes "strasse". ICU calls do nothing once `status` holds a failure, so
    // one check after both steps is enough.
    icu::UnicodeString unicode = nfdNormalizer().normalize(fromUTF8(text), status);
    unicode.foldCase(U_FOLD_CASE_DEFAULT);
    const icu::UnicodeString composed = nfcNormalizer().normalize(unicode, status);
    if (U_FAILURE(status)) return std::string(text);
    return toUTF8(composed);
}

bool CaselessSearch::isFoundIn(std::string_view text) const {
    // An empty form is found in every text, and the text need not be folded to know it.
    if (form_.empty()) return true;
    return caselessForm(text).find(form_) != std::string::npos;
}

bool isValidUTF8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    // U8_NEXT moves `i` itself, so the loop has no step of its own. Empty text is valid.
    for (int32_t i = 0; i < length;) {
        UChar32 scalar = 0;
        U8_NEXT(bytes, i, length, scalar);
        if (scalar < 0) return false;
    }
    return true;
}

std::string replacingInvalidUTF8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    std::string replaced;
    replaced.reserve(text.size());
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 scalar = 0;
        // ICU steps over one maximal ill-formed subpart at a time.
        U8_NEXT(bytes, i, length, scalar);
        if (scalar < 0) {
            // U+FFFD in UTF-8: one bad byte becomes three, so the result can outgrow the reserved
            // size.
            replaced += "\xef\xbf\xbd";
        } else {
            replaced.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
        }
    }
    return replaced;
}

// Accepts one optional sign and then digits alone; a lone sign, a space or a value out of range
// gives an absent result.
std::optional<std::int64_t> parseInt64(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // Accumulate toward the negative side so the most negative value still fits.
    std::int64_t value = 0;
    constexpr std::int64_t minimum = std::numeric_limits<std::int64_t>::min();
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const int digit = c - '0';
        // Division rounds toward zero, which makes this the exact limit before the next digit.
        // With `value` at -922337203685477580, a digit 8 passes and reaches the minimum, while for
        // 9 the limit is -922337203685477579 and the text is refused.
        if (value < (minimum + digit) / 10) return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative) return value;
    // The minimum has no positive counterpart: "-9223372036854775808" parses, the same digits
    // without the minus do not.
    if (value == minimum) return std::nullopt;
    return -value;
}

}  // namespace kelvo::unicode
