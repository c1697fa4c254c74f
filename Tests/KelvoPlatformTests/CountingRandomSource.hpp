#pragma once

namespace kelvo::testing {

// While it lives, the process's random source (the one random UUIDs come from) counts its calls and
// answers from std::random_device instead.
class CountingRandomSource {
public:
    CountingRandomSource();
    ~CountingRandomSource();
    CountingRandomSource(const CountingRandomSource&) = delete;
    CountingRandomSource& operator=(const CountingRandomSource&) = delete;

    int calls() const;
};

}  // namespace kelvo::testing
