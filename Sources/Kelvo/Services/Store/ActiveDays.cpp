#include "Kelvo/Services/Store/ActiveDays.hpp"

#include "Kelvo/Services/Store/DataController.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRowMapping.hpp"

namespace kelvo {

ActiveDays::ActiveDays(ModelContext& context, Read read)
    : context_(context),
      read_(std::move(read)),
      observerToken_(context_.addChangeObserver([this](const SaveChanges&) { ++generation_; })),
      otherConnectionsVersion_(context_.otherConnectionsVersion()) {}

ActiveDays::ActiveDays(DataController& store)
    : ActiveDays(store.container().mainContext(), [&store](ModelContext& context) {
          std::vector<EventReference> days;
          for (const auto& row : store.activeEvents(context)) {
              days.push_back(std::make_shared<const Event>(EventRowMapping::event(*row, ImageBytes::omitted)));
          }
          return days;
      }) {}

ActiveDays::~ActiveDays() { context_.removeChangeObserver(observerToken_); }

ActiveDays& ActiveDays::shared() {
    // Never destroyed, like the store owner whose context it observes.
    static ActiveDays* const days = new ActiveDays(DataController::shared());
    return *days;
}

std::uint64_t ActiveDays::generation() {
    const std::int64_t version = context_.otherConnectionsVersion();
    const bool unsaved = context_.hasChanges();
    // Nobody announces a rollback, so the first call after unsaved changes moves on too.
    if (version != otherConnectionsVersion_ || unsaved || hadUnsavedChanges_) ++generation_;
    otherConnectionsVersion_ = version;
    hadUnsavedChanges_ = unsaved;
    return generation_;
}

ActiveDays::Days ActiveDays::current() {
    const std::uint64_t now = generation();
    if (days_ && daysGeneration_ == now) return days_;
    days_ = std::make_shared<const std::vector<EventReference>>(read_(context_));
    daysGeneration_ = now;
    return days_;
}

}  // namespace kelvo
