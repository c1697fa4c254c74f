#pragma once

namespace kelvo {

// What the running process was started with.
class ProcessInfo {
public:
    ProcessInfo() = delete;

    // A run under a test harness: the environment variable KELVO_TEST_RUN is exactly "1".
    // Read anew on every call.
    static bool isTestRun();
};

}  // namespace kelvo
