#pragma once

#include <cstdlib>

#include <QGuiApplication>

// For fuzzers that draw: the application Qt's pictures and fonts need, on no screen.

// Never destroyed, so what its fonts loaded stays reachable to the end.
inline void startGuiApplication(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static const auto* application = new QGuiApplication(*argc, *argv);
    (void)application;
}

// The font-configuration library holds a pattern through a pointer of its own that LeakSanitizer
// does not see; it is not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
