#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace kelvo {

// Text written a piece at a time. The string is kept at its full size while writing, so that
// adding a few characters is a store rather than a library call; `take` cuts it to what was written.
class TextOutput {
public:
    explicit TextOutput(std::size_t reservedBytes = 0) { text_.resize(reservedBytes); }

    void put(char c) {
        makeRoom(1);
        text_[size_++] = c;
    }

    void put(std::string_view text) {
        makeRoom(text.size());
        if (!text.empty()) std::memcpy(text_.data() + size_, text.data(), text.size());
        size_ += text.size();
    }

    void fill(std::size_t count, char c) {
        makeRoom(count);
        std::memset(text_.data() + size_, c, count);
        size_ += count;
    }

    std::string take() {
        text_.resize(size_);
        size_ = 0;
        return std::move(text_);
    }

private:
    void makeRoom(std::size_t count) {
        if (text_.size() - size_ < count) grow(count);
    }
    // Out of line, so that the common case above stays small enough to be inlined.
    void grow(std::size_t count);

    std::string text_;
    std::size_t size_ = 0;
};

}  // namespace kelvo
