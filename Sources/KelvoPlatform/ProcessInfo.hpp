#pragma once

namespace kelvo {

// What the running process is.
class ProcessInfo {
public:
    ProcessInfo() = delete;

    // A program built for the tests: one that links Tests/Shared/TestProgram.cpp (the test
    // programs and the programs they start). The application never does, so nothing in its
    // environment or on its command line can make it one.
    static bool isTestRun();
};

}  // namespace kelvo
