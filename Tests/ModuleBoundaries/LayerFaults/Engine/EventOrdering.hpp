#pragma once

#include "KelvoCore/Support/Date.hpp"
