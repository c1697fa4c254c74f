#include "Kelvo/Services/Shell/NextTurnCall.hpp"

#include <QTimer>

namespace kelvo {

NextTurnCall::NextTurnCall(std::function<void()> work, QObject* parent) : QObject(parent), work_(std::move(work)) {}

void NextTurnCall::request() {
    if (posted_) return;
    posted_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared first: a request made by the work itself runs on the turn after.
        posted_ = false;
        work_();
    });
}

}  // namespace kelvo
