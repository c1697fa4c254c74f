#pragma once

#include <chrono>

#include <QObject>
#include <QTimer>

class QNetworkReply;

namespace kelvo {

// How long a transfer may take and how slowly it may bring its bytes.
struct TransferLimits {
    std::chrono::milliseconds deadline = std::chrono::hours(1);
    std::chrono::milliseconds window = std::chrono::minutes(1);
    // Fewer bytes than this in any whole window end the transfer; 0 checks no rate.
    qint64 minimumBytesPerWindow = 64 * 1024;
};

// Ends a transfer past its deadline or below its rate: a server that sends a byte now and then
// never trips a reply's own inactivity timeout.
class TransferWatch : public QObject {
    Q_OBJECT

public:
    // Watches the reply from now on, as its child.
    static void attach(QNetworkReply& reply, const TransferLimits& limits);
    // Whether a watch ended the reply's transfer.
    static bool ended(const QNetworkReply& reply);

private:
    TransferWatch(QNetworkReply& reply, const TransferLimits& limits);
    void endWindow();
    void end();

    QNetworkReply& reply_;
    QTimer deadline_;
    QTimer window_;
    qint64 minimumBytesPerWindow_;
    qint64 received_ = 0;
    qint64 receivedBeforeWindow_ = 0;
    bool ended_ = false;
};

}  // namespace kelvo
