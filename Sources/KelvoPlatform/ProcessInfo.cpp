#include "KelvoPlatform/ProcessInfo.hpp"

// Defined by the programs built for the tests only; unresolved, and so null, everywhere else.
extern "C" const bool kelvoTestProgram __attribute__((weak));

namespace kelvo {

bool ProcessInfo::isTestRun() { return &kelvoTestProgram != nullptr; }

}  // namespace kelvo
