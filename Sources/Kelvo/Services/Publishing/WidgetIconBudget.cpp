/*
 * Compares a picture's size with both limits before subtracting, so the unsigned remainder cannot
 * wrap.
 */
#include "Kelvo/Services/Publishing/WidgetIconBudget.hpp"

namespace kelvo {

bool WidgetIconBudget::take(std::size_t bytes) {
    if (bytes > pictureLimit || bytes > remaining_) return false;
    remaining_ -= bytes;
    return true;
}

}  // namespace kelvo
