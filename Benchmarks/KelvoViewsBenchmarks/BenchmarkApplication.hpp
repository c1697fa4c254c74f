#pragma once

#include <QApplication>

namespace kelvo {

// The one application object of the benchmark program, made offscreen at first use.
inline QApplication& benchmarkApplication() {
    static int argc = 1;
    static char name[] = "KelvoViewsBenchmarks";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

}  // namespace kelvo
