#pragma once

#include <vector>

#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Support/Date.hpp"

namespace kelvo::seeds {

// 2025-01-31, when every seed day was made.
inline const Date seedCreated(760'000'000);

// Six days that between them use every calendar, repetition kind and optional field.
std::vector<Event> seedDays();

}  // namespace kelvo::seeds
