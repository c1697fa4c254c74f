#include <stdexcept>
#include <string>

#include "FuzzFiles.hpp"
#include "FuzzInput.hpp"
#include "KelvoPlatform/FolderCloud/CloudKeyValueStore.hpp"
#include "KelvoPlatform/FolderCloud/DeviceIdentity.hpp"
#include "KelvoPlatform/FolderCloud/SignedInState.hpp"
#include "KelvoPlatform/ManualScheduler.hpp"

namespace {

using namespace kelvo;

const std::string account = "fuzz";

// A computer signed in to the account, and the id of another one of it.
struct Computer {
    FolderCloudConfiguration configuration{fuzzFolder() / "root", fuzzFolder() / "config"};
    std::string ownDevice;
    std::string otherDevice = "6F9619FF-8B86-D011-B42D-00C04FC964FF";

    Computer() {
        SignedInState state;
        state.account = account;
        state.status = CloudAccountStatus::available;
        const auto device = DeviceIdentity::load(configuration);
        if (state.write(configuration) || !device) throw std::runtime_error("cannot sign in");
        ownDevice = device->uuidString();
    }
};

}  // namespace

// A key-value file as a sync service delivered it: another computer's, read at an exchange, and this
// computer's own (a copy put back), read when the store starts; then a write of this computer, which
// measures the merged view against the quota.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Computer computer;
    const std::filesystem::path folder = computer.configuration.keyValueFolder(account);
    writeFuzzFile(folder / (computer.otherDevice + ".json"), fuzzInput(data, size));
    writeFuzzFile(folder / (computer.ownDevice + ".json"), fuzzInput(data, size));
    std::error_code ignored;
    std::filesystem::remove(computer.configuration.keyValueCacheFile(account), ignored);

    ManualScheduler scheduler;
    CloudKeyValueStore store(computer.configuration, scheduler);
    (void)store.synchronize();
    (void)store.dictionaryRepresentation();
    store.set("fuzz", DefaultsValue(1));
    (void)store.synchronize();
    scheduler.runDue();
    return 0;
}
