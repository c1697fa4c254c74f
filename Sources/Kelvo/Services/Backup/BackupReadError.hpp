#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "KelvoCore/Model/EventValidationError.hpp"

namespace kelvo::json {
class DecodingError;
}

namespace kelvo {

// A file that cannot be read as a backup: a sentence a person understands as the message (an empty
// file, a file that is no Kelvo backup, a backup damaged at a place), and the JSON reader's own
// words kept apart as `detail` for whoever looks into it.
class BackupReadError : public EventValidationError {
public:
    BackupReadError(std::string_view message, std::string detail)
        : EventValidationError(message), detail_(std::move(detail)) {}

    // The error of reading `bytes`, as the user reads it.
    static BackupReadError reading(const json::DecodingError& error, std::string_view bytes);

    const std::string& detail() const { return detail_; }

private:
    std::string detail_;
};

}  // namespace kelvo
