#pragma once

#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Engine/EventOrdering.hpp"
