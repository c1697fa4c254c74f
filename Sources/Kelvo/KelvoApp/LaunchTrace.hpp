#pragma once

#include <QString>

namespace kelvo {

// With `Kelvo --trace <file>`, a line per milestone of the run ("<ms since start> <what>"), for the
// process tests and the start-up benchmarks. Without it nothing is written.
class LaunchTrace {
public:
    LaunchTrace() = delete;

    // Marks the start; the first call in main().
    static void start();
    // Appends the milestones to `path` from now on, and with `stalls` also the window's stalls
    // (StallTrace). The reason, in words, when the file cannot be opened for appending.
    static QString writeTo(const QString& path, bool stalls);
    static void write(const QString& milestone);
    // Whether the stalls of the window's thread are to be written too.
    static bool tracesStalls();
};

}  // namespace kelvo
