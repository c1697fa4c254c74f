/*
 * Puts two timers beside a reply, one for the whole transfer and one repeating per window, and
 * aborts the reply when either finds it too slow. The watch is the reply's child, so it is deleted
 * with it and can be found again by ended().
 */
#include "KelvoPlatform/Updates/TransferWatch.hpp"

#include <QNetworkReply>

namespace kelvo {

void TransferWatch::attach(QNetworkReply& reply, const TransferLimits& limits) { new TransferWatch(reply, limits); }

bool TransferWatch::ended(const QNetworkReply& reply) {
    const auto* watch = reply.findChild<TransferWatch*>(QString(), Qt::FindDirectChildrenOnly);
    return watch != nullptr && watch->ended_;
}

TransferWatch::TransferWatch(QNetworkReply& reply, const TransferLimits& limits)
    : QObject(&reply), reply_(reply), minimumBytesPerWindow_(limits.minimumBytesPerWindow) {
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, &TransferWatch::end);
    connect(&window_, &QTimer::timeout, this, &TransferWatch::endWindow);
    connect(&reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) { received_ = received; });
    connect(&reply, &QNetworkReply::finished, this, [this] {
        deadline_.stop();
        window_.stop();
    });
    deadline_.start(limits.deadline);
    if (minimumBytesPerWindow_ > 0) window_.start(limits.window);
}

void TransferWatch::endWindow() {
    // With a minimum of 65536, totals of 200000 and then 250000 at two window ends bring only
    // 50000 in the second, which ends the transfer.
    if (received_ - receivedBeforeWindow_ < minimumBytesPerWindow_) return end();
    receivedBeforeWindow_ = received_;
}

void TransferWatch::end() {
    if (ended_ || reply_.isFinished()) return;
    // Set before abort, which emits finished at once, so handlers of that signal already get true
    // from ended().
    ended_ = true;
    reply_.abort();
}

}  // namespace kelvo
