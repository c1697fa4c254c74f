#include "Kelvo/Views/Editor/ExistingNames.hpp"

#include "KelvoCore/Support/Unicode.hpp"

namespace kelvo {
namespace {

// Trimmed of blanks (not of line breaks) and composed, so that equal forms mean equal names.
std::string comparedForm(std::string_view name) {
    return unicode::nfc(unicode::trimming(name, unicode::WhitespaceSet::whitespaces));
}

}  // namespace

ExistingNames::ExistingNames(const std::vector<ExistingDay>& days, const std::optional<UUID>& ownID) {
    namesByForm_.reserve(days.size());
    for (const ExistingDay& day : days) {
        if (ownID && day.id == *ownID) continue;
        const std::string form = comparedForm(day.name);
        if (!form.empty()) namesByForm_.try_emplace(form, day.name);
    }
}

std::optional<std::string> ExistingNames::sameAs(std::string_view name) const {
    const std::string form = comparedForm(name);
    if (form.empty()) return std::nullopt;
    const auto found = namesByForm_.find(form);
    if (found == namesByForm_.end()) return std::nullopt;
    return found->second;
}

}  // namespace kelvo
