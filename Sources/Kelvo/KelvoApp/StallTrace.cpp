/*
 * Measures how late a repeating timer fires. The trace setting is read once, in the constructor,
 * so LaunchTrace::writeTo() has to come before this object is made.
 */
#include "Kelvo/KelvoApp/StallTrace.hpp"

#include "Kelvo/KelvoApp/LaunchTrace.hpp"

namespace kelvo {
namespace {

constexpr int beatMilliseconds = 10;
// Lateness a frame would show; less is not written.
constexpr qint64 reportedLateness = 16;

}  // namespace

StallTrace::StallTrace(QObject* parent) : QObject(parent) {
    if (!LaunchTrace::tracesStalls()) return;
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &StallTrace::beat);
    sinceLastBeat_.start();
    timer_.start(beatMilliseconds);
}

void StallTrace::beat() {
    // restart() returns the time since the last beat and begins the next measurement. A gap of 34
    // ms is 24 late and written; one of 20 is 10 late and dropped.
    const qint64 late = sinceLastBeat_.restart() - beatMilliseconds;
    if (late < reportedLateness) return;
    LaunchTrace::write(QStringLiteral("stall %1").arg(late));
    if (late <= longest_) return;
    longest_ = late;
    LaunchTrace::write(QStringLiteral("longest-stall %1").arg(longest_));
}

}  // namespace kelvo
