#pragma once

#include <stdexcept>
#include <string>

namespace kelvo {

// A refusal the user reads: one Chinese sentence, shown as it stands.
class EventValidationError : public std::runtime_error {
public:
    explicit EventValidationError(const std::string& message) : std::runtime_error(message) {}

    std::string message() const { return what(); }
};

}  // namespace kelvo
