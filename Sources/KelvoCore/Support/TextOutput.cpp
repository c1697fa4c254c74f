/*
 * Enlarges the text buffer, at least doubling it so that repeated small writes seldom reallocate.
 */
#include "KelvoCore/Support/TextOutput.hpp"

#include <algorithm>

namespace kelvo {

void TextOutput::grow(std::size_t count) {
    text_.resize(std::max(2 * text_.size(), size_ + count + 64));
}

}  // namespace kelvo
