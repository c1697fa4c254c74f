#include "KelvoCore/Engine/EventListSnapshot.hpp"

#include "KelvoCore/Model/EventIdentity.hpp"
#include "KelvoCore/Support/Unicode.hpp"

namespace kelvo {

EventListSnapshot::EventListSnapshot(const std::vector<EventReference>& events, SortMode mode, Date now,
                                     const TimeZone& timeZone, const std::optional<UUID>& pinnedID) {
    std::vector<EventReference> days = EventIdentity::unique(events);
    countdowns_ = EventSorting::countdowns(days, now, timeZone);

    const std::optional<UUID> honouredPin =
        pinnedID && countdowns_.contains(*pinnedID) ? pinnedID : std::optional<UUID>();
    ordered_ = EventSorting::sortedUnique(std::move(days), mode, countdowns_, honouredPin);

    if (honouredPin) {
        for (const EventReference& day : ordered_) {
            if (day->id() == *honouredPin) {
                pinned_ = day;
                break;
            }
        }
    }

    featured_ = pinned_;
    if (!featured_) {
        EventReference firstWithCountdown;
        for (const EventReference& day : ordered_) {
            const auto found = countdowns_.find(day->id());
            if (found == countdowns_.end()) continue;
            if (found->second.signedDays >= 0) {
                featured_ = day;
                break;
            }
            if (!firstWithCountdown) firstWithCountdown = day;
        }
        if (!featured_) featured_ = firstWithCountdown;
    }

    remaining_.reserve(ordered_.size());
    for (const EventReference& day : ordered_) {
        if (!featured_ || day->id() != featured_->id()) remaining_.push_back(day);
    }

    for (const auto& [id, countdown] : countdowns_) {
        if (countdown.signedDays == 0) ++todayCount_;
    }
}

EventReference EventListSnapshot::pinned(const std::vector<EventReference>& events) const {
    if (!pinned_) return nullptr;
    for (const EventReference& day : events) {
        if (day->id() == pinned_->id()) return day;
    }
    return nullptr;
}

std::vector<EventReference> EventListSnapshot::filtered(bool past, std::string_view search) const {
    const unicode::CaselessSearch caseless(search);
    std::vector<EventReference> result;
    for (const EventReference& day : ordered_) {
        const auto found = countdowns_.find(day->id());
        const bool isPast = found != countdowns_.end() && found->second.signedDays < 0;
        if (isPast != past) continue;
        if (!search.empty() && !caseless.isFoundIn(day->name()) && !caseless.isFoundIn(day->note())) continue;
        result.push_back(day);
    }
    return result;
}

}  // namespace kelvo
