#include "KelvoPlatform/Notifications/ReminderDelivery.hpp"

#include <algorithm>

#include <QEventLoop>

#include "KelvoPlatform/Notifications/NotificationFile.hpp"

namespace kelvo {
namespace {

// This process has nothing else to do: it may wait for the server's answer.
std::optional<quint32> showAndWait(const FreedesktopNotifier& notifier, const NotificationRequest& request) {
    std::optional<quint32> id;
    QEventLoop loop;
    notifier.show(request, &loop, [&](std::optional<quint32> shown) {
        id = shown;
        loop.quit();
    });
    loop.exec();
    return id;
}

}  // namespace

bool ReminderDelivery::deliver(const std::filesystem::path& file, const FreedesktopNotifier& notifier,
                               const std::string& identifier) {
    bool shown = false;
    NotificationFile(file).update([&](NotificationFile::State& state) {
        const auto entry = std::find_if(state.pending.begin(), state.pending.end(),
                                        [&](const auto& pending) { return pending.request.identifier == identifier; });
        // Left for the running application to retry when no server takes it now.
        if (entry == state.pending.end() || !showAndWait(notifier, entry->request)) return false;
        state.delivered.push_back({identifier, entry->fireDate});
        state.pending.erase(entry);
        shown = true;
        return true;
    });
    return shown;
}

}  // namespace kelvo
