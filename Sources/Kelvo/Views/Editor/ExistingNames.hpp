#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Kelvo/Views/Editor/EditorServices.hpp"

namespace kelvo {

// The names of the other days, read once, so that a typed name is looked up without going over
// every day again.
class ExistingNames {
public:
    // `days` in store order; the day being edited, when there is one, is left out.
    ExistingNames(const std::vector<ExistingDay>& days, const std::optional<UUID>& ownID);

    // The first other day whose name equals `name`, blanks trimmed and compositions aside, as that
    // day names itself.
    std::optional<std::string> sameAs(std::string_view name) const;

private:
    std::unordered_map<std::string, std::string> namesByForm_;
};

}  // namespace kelvo
