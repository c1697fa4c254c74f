#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "KelvoCore/Support/Json.hpp"

namespace kelvo {

// One line of a computer's changes.log: a record saved with all its fields, or deleted.
struct ChangeLogEntry {
    enum class Operation { save, remove };

    std::int64_t seq = 0;
    double time = 0;  // seconds since 2001
    std::string type;
    std::string record;
    Operation op = Operation::save;
    json::Value fields = json::Value::object();

    // The line's text without its "\n".
    std::string line() const;
    // None unless the text is a whole entry whose type and record name pass CloudNames; fields
    // are checked by whoever applies them.
    static std::optional<ChangeLogEntry> parse(std::string_view line);
    // The seq of a line that parses as JSON with an integer seq, even when the rest is refused,
    // so a reader can step past it.
    static std::optional<std::int64_t> seqOf(std::string_view line);
};

}  // namespace kelvo
