#include "Kelvo/Services/Shell/LaterTurns.hpp"

#include <algorithm>

namespace kelvo {

LaterTurns::LaterTurns(QObject* parent) : QObject(parent) {
    timer_.setSingleShot(true);
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, &LaterTurns::runNext);
}

LaterTurns::Piece LaterTurns::add(std::function<void()> work) {
    work_.push_back(std::move(work));
    return work_.size() - 1;
}

void LaterTurns::request(Piece piece) {
    if (std::find(waiting_.begin(), waiting_.end(), piece) == waiting_.end()) waiting_.push_back(piece);
    if (!timer_.isActive()) timer_.start();
}

void LaterTurns::runNext() {
    if (waiting_.empty()) return;
    const Piece piece = waiting_.front();
    waiting_.pop_front();
    // Started before the work, which may ask for more; a timer started now fires on a later turn.
    if (!waiting_.empty()) timer_.start();
    work_[piece]();
}

}  // namespace kelvo
