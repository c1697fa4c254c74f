#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <vector>

#include <QObject>
#include <QTimer>

namespace kelvo {

// Work that follows a change, run on later turns of the event loop, one piece per turn: calls
// posted or timed together would run back to back before input or paint get a turn, and the window
// would stall for all of them at once.
class LaterTurns : public QObject {
public:
    using Piece = std::size_t;

    explicit LaterTurns(QObject* parent = nullptr);

    Piece add(std::function<void()> work);
    // Runs the piece on a later turn, once however often it is asked for before it runs; a request
    // made while it runs runs it again after the pieces already waiting.
    void request(Piece piece);

private:
    void runNext();

    std::vector<std::function<void()>> work_;
    std::deque<Piece> waiting_;
    QTimer timer_;
};

}  // namespace kelvo
