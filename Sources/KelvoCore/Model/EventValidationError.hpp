#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace kelvo {

// A refusal the user reads: one fixed Chinese sentence, `message`, shown as it stands. Its
// description (`what()`) is the message itself, with nothing added.
class EventValidationError : public std::runtime_error {
public:
    explicit EventValidationError(std::string_view message) : std::runtime_error(std::string(message)) {}

    std::string message() const { return what(); }
};

}  // namespace kelvo
