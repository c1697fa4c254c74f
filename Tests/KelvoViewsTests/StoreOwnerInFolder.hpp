#pragma once

#include <functional>

#include "Kelvo/Services/Appearance/IconStore.hpp"
#include "Kelvo/Services/Store/DataController.hpp"
#include "Kelvo/Services/Sync/PinStore.hpp"
#include "KelvoCore/Support/Clock.hpp"
#include "StoreOwnerNeighbours.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo::testing {

// A real store owner with its writes, on a store in a folder of the test's own; the pin tells its
// changes to `pinChanged`, the writes their data change to `shell.onDataChanged`.
struct StoreOwnerInFolder {
    StoreOwnerInFolder(UserDefaults& defaults, std::function<void()> pinChanged)
        : pinStore(std::nullopt, std::move(pinChanged)),
          controller(DataController::Environment{account, pinStore, icons, defaults, bundle,
                                                 AppPaths("com.kelvo.app", folder.file("config"), folder.file("data")),
                                                 false, Clock::now()},
                     DataController::WriteNeighbours{shell, backups}) {}

    ModelContext& context() { return controller.container().mainContext(); }

    TemporaryFolder folder;
    BundleInfo bundle = BundleInfo::fromJson(R"({"CFBundleIdentifier": "com.kelvo.app"})");
    OpenAccount account{folder.path()};
    PinStore pinStore;
    IconStore icons{[this] { return folder.file("Icons"); }};
    QuietShell shell;
    NoBackups backups;
    DataController controller;
};

}  // namespace kelvo::testing
