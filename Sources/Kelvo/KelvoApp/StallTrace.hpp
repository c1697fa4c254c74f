#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace kelvo {

// With `--trace-stalls` beside `--trace <file>`, a short timer on the window's thread measures how
// late it fires and writes each lateness a frame would show ("stall <ms>") and each new longest one
// ("longest-stall <ms>"), for measuring how long the window stops answering. Without it, no timer
// runs.
class StallTrace : public QObject {
    Q_OBJECT

public:
    explicit StallTrace(QObject* parent = nullptr);

private:
    void beat();

    QTimer timer_;
    QElapsedTimer sinceLastBeat_;
    qint64 longest_ = 0;
};

}  // namespace kelvo
