#pragma once

#include <memory>
#include <optional>

#include "Kelvo/Views/Detail/DetailModel.hpp"
#include "Kelvo/Views/List/RowActions.hpp"
#include "Kelvo/Views/MainWindow/EventQuery.hpp"
#include "ViewsHarness.hpp"

namespace kelvo::testing {

inline const TimeZone& shanghai() {
    static const TimeZone zone = *TimeZone::named("Asia/Shanghai");
    return zone;
}

// The views' fakes with the clock counting in Shanghai, as the application's zone setting says,
// and the list's row actions over the fake store.
struct DetailHarness : ViewsHarness {
    explicit DetailHarness(Date now = shanghaiDate(2026, 3, 5, 9)) : ViewsHarness(now) {
        clock.advance(now, shanghai(), true);
    }

    EventQuery query{store, clock};
    RowActions actions{services, query};

    // Stores the day and hands it back as the page holds it.
    EventReference add(const Event& event) {
        store.add(event);
        query.reload();
        return std::make_shared<const Event>(event);
    }
    std::unique_ptr<DetailModel> model(const EventReference& event, std::optional<Date> occurrence = std::nullopt) {
        return std::make_unique<DetailModel>(services, actions, event, occurrence);
    }
};

}  // namespace kelvo::testing
