#include <stdexcept>

#include "FuzzFiles.hpp"
#include "FuzzInput.hpp"
#include "KelvoPlatform/Notifications/NotificationFile.hpp"

// The file of pending reminders, read by the application and by a timer's delivery: each request's
// next firing, then a delivery that moves the first one to the delivered list and writes the file
// back, which must read as what was written.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const kelvo::NotificationFile file(fuzzFolder() / "notifications" / "pending.json");
    writeFuzzFile(file.path(), fuzzInput(data, size));
    const kelvo::NotificationFile::State state = file.read();
    for (const auto& pending : state.pending) (void)kelvo::fireDate(pending.request.trigger, kelvo::Date(800'000'000));
    if (state.pending.empty()) return 0;
    kelvo::NotificationFile::State written;
    try {
        file.update([&](kelvo::NotificationFile::State& stored) {
            stored.delivered.push_back({stored.pending.front().request.identifier, stored.pending.front().fireDate});
            stored.pending.erase(stored.pending.begin());
            written = stored;
            return true;
        });
    } catch (const std::exception&) {
        return 0;  // a state the writer refuses stays as it was
    }
    const kelvo::NotificationFile::State again = file.read();
    if (again.pending.size() != written.pending.size() || again.status != written.status) __builtin_trap();
    return 0;
}
