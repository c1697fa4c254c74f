/*
 * Carries SIGTERM, SIGINT and SIGHUP out of signal context through a non-blocking pipe: the
 * handler writes the signal number as one byte, the notifier wakes the event loop, and drain()
 * reads the bytes back and emits `received`. The pipe ends are global because a C signal handler
 * is given no object to work on.
 */
#include "KelvoPlatform/Desktop/TerminationSignals.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <stdexcept>

namespace kelvo {
namespace {

constexpr std::array<int, 3> watchedSignals{SIGTERM, SIGINT, SIGHUP};
int pipeEnds[2] = {-1, -1};

// Interrupted code may be about to read errno, so it is put back. On a full pipe the non-blocking
// write fails and the byte is dropped instead of hanging the handler.
extern "C" void writeSignalByte(int signalNumber) {
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    errno = savedErrno;
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    if (pipeEnds[0] >= 0) throw std::logic_error("termination signals are watched once per process");
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("no pipe for termination signals");
    notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::drain);
    struct sigaction action {};
    action.sa_handler = writeSignalByte;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // Installed last, when the pipe the handler writes to is open.
    for (const int signalNumber : watchedSignals) ::sigaction(signalNumber, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
    // The handlers go before the pipe, and the notifier before the descriptor it watches.
    // Resetting the ends to -1 lets a later object pass the constructor's check.
    for (const int signalNumber : watchedSignals) std::signal(signalNumber, SIG_DFL);
    delete notifier_;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

// Reads until the pipe is empty, so several signals behind one wake-up are each emitted: bytes 15
// and 2 give received(15), then received(2).
void TerminationSignals::drain() {
    unsigned char byte = 0;
    while (::read(pipeEnds[0], &byte, 1) == 1) emit received(byte);
}

}  // namespace kelvo
