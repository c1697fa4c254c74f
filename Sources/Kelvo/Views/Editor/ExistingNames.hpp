#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "KelvoCore/Support/UUID.hpp"

namespace kelvo {

// A day outside the trash, as the duplicate-name check reads it.
struct ExistingDay {
    UUID id;
    std::string name;
};

// The names of the days, read once, so that a typed name is looked up without going over every day
// again; one set serves every editor while the days stay the same.
class ExistingNames {
public:
    // `days` in store order, one per id.
    explicit ExistingNames(const std::vector<ExistingDay>& days);

    // The first day other than `ownID` whose name equals `name`, blanks trimmed and compositions
    // aside, as that day names itself.
    std::optional<std::string> sameAs(std::string_view name, const std::optional<UUID>& ownID) const;
    // Whether `name` is the same as no day's, whatever the days: blanks only.
    static bool isBlank(std::string_view name);

private:
    // By compared form: the first day of that name, and the next one, which stands in when the
    // first is the day being edited.
    std::unordered_map<std::string, ExistingDay> first_;
    std::unordered_map<std::string, ExistingDay> second_;
};

}  // namespace kelvo
