#pragma once

#include <QApplication>
#include <QEvent>
#include <QObject>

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

// Installed as an event filter: whether the widget it watches has painted.
class PaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return false;
    }
};

}  // namespace kelvo
