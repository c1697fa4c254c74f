#include "KelvoPlatform/SystemEvents/ClockSetWatch.hpp"

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>

namespace kelvo {
namespace {

// Far enough that the timer never expires on its own during a run.
constexpr std::time_t armAheadSeconds = 10L * 365 * 24 * 60 * 60;

}  // namespace

ClockSetWatch::ClockSetWatch(QObject* parent) : QObject(parent) {
    descriptor_ = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (descriptor_ < 0) return;
    notifier_ = std::make_unique<QSocketNotifier>(descriptor_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &ClockSetWatch::readTimer);
    arm();
}

ClockSetWatch::~ClockSetWatch() {
    notifier_.reset();
    if (descriptor_ >= 0) ::close(descriptor_);
}

void ClockSetWatch::arm() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    itimerspec value{};
    value.it_value.tv_sec = now.tv_sec + armAheadSeconds;
    armed_ = ::timerfd_settime(descriptor_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &value, nullptr) == 0;
}

void ClockSetWatch::readTimer() {
    std::uint64_t expirations = 0;
    const ssize_t read = ::read(descriptor_, &expirations, sizeof expirations);
    if (read < 0 && errno == EAGAIN) return;
    const bool clockWasSet = read < 0 && errno == ECANCELED;
    // A cancelled timer stays cancelled until it is armed again; so does an expired one.
    arm();
    if (clockWasSet) emit changed();
}

}  // namespace kelvo
