#pragma once

#include <QObject>
#include <QSocketNotifier>

namespace kelvo {

// SIGTERM, SIGINT and SIGHUP as a Qt signal on the main thread: the handler only writes a byte to a
// pipe, and a notifier on its other end turns that into `received`. One per process.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

signals:
    void received(int signalNumber);

private:
    void drain();

    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace kelvo
