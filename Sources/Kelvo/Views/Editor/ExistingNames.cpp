/*
 * Looks a typed name up in two hash maps filled once by the constructor, so sameAs needs at most
 * two finds however many days there are.
 */
#include "Kelvo/Views/Editor/ExistingNames.hpp"

#include "KelvoCore/Support/Unicode.hpp"

namespace kelvo {
namespace {

// Trimmed of blanks (not of line breaks) and composed, so that equal forms mean equal names.
std::string comparedForm(std::string_view name) {
    return unicode::nfc(unicode::trimming(name, unicode::WhitespaceSet::whitespaces));
}

}  // namespace

ExistingNames::ExistingNames(const std::vector<ExistingDay>& days) {
    first_.reserve(days.size());
    for (const ExistingDay& day : days) {
        std::string form = comparedForm(day.name);
        if (form.empty()) continue;
        if (first_.contains(form)) {
            // try_emplace keeps the entry already there, so a third day of the same name is
            // dropped; two are enough, since ids are unique and at most one can be the edited day.
            second_.try_emplace(std::move(form), day);
        } else {
            first_.emplace(std::move(form), day);
        }
    }
}

bool ExistingNames::isBlank(std::string_view name) {
    return unicode::trimming(name, unicode::WhitespaceSet::whitespaces).empty();
}

std::optional<std::string> ExistingNames::sameAs(std::string_view name, const std::optional<UUID>& ownID) const {
    const std::string form = comparedForm(name);
    if (form.empty()) return std::nullopt;
    for (const auto* days : {&first_, &second_}) {
        const auto found = days->find(form);
        // A form enters second_ only after first_ holds it, so a miss in first_ already settles
        // the answer.
        if (found == days->end()) return std::nullopt;
        if (found->second.id != ownID) return found->second.name;
    }
    return std::nullopt;
}

}  // namespace kelvo
