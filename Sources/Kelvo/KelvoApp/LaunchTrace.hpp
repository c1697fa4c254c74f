#pragma once

#include <QString>

namespace kelvo {

// With KELVO_TRACE=<file>, a line per milestone of the run ("<ms since start> <what>"), for the
// process tests and the start-up benchmark. Without it nothing is written.
class LaunchTrace {
public:
    LaunchTrace() = delete;

    // Marks the start; the first call in main().
    static void start();
    static void write(const QString& milestone);
};

}  // namespace kelvo
