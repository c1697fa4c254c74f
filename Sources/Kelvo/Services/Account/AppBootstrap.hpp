#pragma once

#include <functional>
#include <vector>

#include <QObject>

#include "Kelvo/Services/Account/AccountGuard.hpp"
#include "Kelvo/Services/Account/CloudSyncMode.hpp"

namespace kelvo {

// The start-up gate: the account guard's preparation runs once, shared by every caller, and
// `ready` turns true when it has finished, whatever its outcome (a failure shows later as an
// unsynced or unopened store). The store opens only after `ready`. Main thread only.
class AppBootstrap : public QObject {
    Q_OBJECT

public:
    using ModeSource = std::function<CloudSyncMode()>;

    AppBootstrap(AccountGuard& guard, ModeSource mode, QObject* parent = nullptr);

    // The process's gate, on the process's account guard and the bundle's current sync mode.
    static AppBootstrap& shared();

    bool ready() const { return ready_; }

    // Runs the preparation, or joins the one running; `done` is called once it has finished.
    void prepare(std::function<void()> done = {});
    // Opens the gate without waiting (the copy was opened offline); later calls change nothing.
    void markReady();

signals:
    // `ready` turned true; emitted once.
    void readyChanged();

private:
    AccountGuard& guard_;
    ModeSource mode_;
    bool started_ = false;
    bool finished_ = false;
    bool ready_ = false;
    std::vector<std::function<void()>> waiting_;
};

}  // namespace kelvo
