#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QObject>
#include <QString>

#include "Kelvo/KelvoApp/LaunchStore.hpp"
#include "Kelvo/KelvoApp/StartupGate.hpp"
#include "Kelvo/Services/Shell/AppRouter.hpp"

namespace kelvo {

// Opens the links Kelvo is handed: a day's link selects that day, the home link shows the main
// window, everything else is dropped without a word. Links before the gate is ready are dropped,
// not kept for later; only the link Kelvo was started with waits for it.
class DeepLinkHandler {
public:
    enum class Outcome { notReady, dropped, shownMain, selected, missing };

    DeepLinkHandler(const StartupGate& gate, AppRouter& router, std::function<LaunchStore&()> store, bool preview);

    ~DeepLinkHandler();

    Outcome open(const QString& link);
    // The link Kelvo was started with: opened on the turn after the gate is ready (the ready content
    // is in the window by then), at once when it is ready already.
    void openWhenReady(const QString& link);

    // The scheme and host of a link read from its raw text (a URL parser would lower-case the
    // host); absent parts are empty.
    struct Parts {
        QString scheme;
        QString host;
    };
    static Parts split(const QString& link);

private:
    const StartupGate& gate_;
    AppRouter& router_;
    std::function<LaunchStore&()> store_;
    bool preview_;
    QMetaObject::Connection waiting_;
};

}  // namespace kelvo
