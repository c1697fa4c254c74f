#include "KelvoPlatform/ProcessInfo.hpp"

#include <cstdlib>
#include <string_view>

namespace kelvo {

bool ProcessInfo::isTestRun() {
    const char* value = std::getenv("KELVO_TEST_RUN");
    return value && std::string_view(value) == "1";
}

}  // namespace kelvo
