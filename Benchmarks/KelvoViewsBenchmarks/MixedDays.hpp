#pragma once

#include <string>

#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRowMapping.hpp"
#include "ViewsHarness.hpp"

namespace kelvo::benchmarks {

// Birthdays, trips, anniversaries and one-off days over five years, in every repetition and look,
// a third of them past, stored in one save.
inline void fillMixedDays(testing::ViewsHarness& harness, int count) {
    const char* names[] = {"妈妈生日", "去海边", "结婚纪念日", "交房租", "Team Party", "爸爸生日", "毕业典礼"};
    const Recurrence recurrences[] = {Recurrence::yearly, Recurrence::none, Recurrence::monthly, Recurrence::weekly};
    const DisplayStyle styles[] = {DisplayStyle::text, DisplayStyle::bar, DisplayStyle::ring, DisplayStyle::percent};
    ModelContext& context = harness.store.mainContext();
    for (int index = 0; index < count; ++index) {
        const Date target = testing::shanghaiDate(2024 + index % 5, 1 + index % 12, 1 + index % 28);
        Event event = testing::day(std::string(names[index % 7]) + " " + std::to_string(index), target,
                                   recurrences[index % 4], index % 9 == 0 ? "记得买蛋糕" : "", styles[index % 4]);
        auto row = ModelObject::make(EventEntity::description());
        EventRowMapping::write(event, *row, ImageBytes::included);
        context.insert(row);
    }
    context.save();
}

}  // namespace kelvo::benchmarks
