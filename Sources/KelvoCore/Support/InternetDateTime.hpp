#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/Json.hpp"

namespace kelvo {

// The internet date-time form of ISO 8601 in UTC at whole seconds, "2024-01-15T08:30:00Z", in the
// proleptic Gregorian calendar with four-digit years (0000 is the year before 1).

// The whole second that holds the instant (the fraction is dropped toward the past); absent for
// an instant that is not finite or lies outside the years 0000 to 9999.
std::optional<std::string> internetDateTimeText(Date date);
// The same text in a buffer of its own, for writers that copy it at once.
std::optional<std::array<char, 20>> internetDateTimeCharacters(Date date);

// Whether the instant has that text with a year of the common era, 0001 to 9999: year 0000 can be
// written but is no day a stored date may carry, so it would not be read back.
bool hasCommonEraInternetDateTimeText(Date date);

// Exactly that form: the "T" and "Z" in upper case, no fraction, no offset, every field in range.
std::optional<Date> parseInternetDateTime(std::string_view text);

namespace json {

// Throws EncodingError for a date that has no such text.
Value internetDateTimeValue(Date date);
// The text of `internetDateTimeValue` without building the value; throws the same error.
std::array<char, 20> internetDateTimeValueCharacters(Date date);
// Throws DecodingError for anything but a string of that form.
Date readInternetDateTime(const Value& value, const std::string& path);

}  // namespace json

}  // namespace kelvo
