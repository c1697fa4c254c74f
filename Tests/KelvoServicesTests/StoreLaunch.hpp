/*
 * Assembles what a DataController needs for one launch, so that a store test can set up files and
 * settings and then open it. Everything lives under one temporary folder, and the fakes point into
 * its account directory. A test changes the members first and calls open() afterwards, which works
 * out the sync mode from their present state.
 */
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "Kelvo/Services/Account/CloudSyncMode.hpp"
#include "Kelvo/Services/Store/DataController.hpp"
#include "StoreTestSupport.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo::testing {

// Spliced into the bundle's JSON below, so tests and bundle name the same container.
inline const char* const containerID = "iCloud.com.kelvo.app";

// One launch in a folder of its own: settings, bundle, folders and neighbours.
struct Launch {
    // Must stay the first member: the initializers below take their paths from it, and it is
    // destroyed after all of them.
    TemporaryFolder folder;
    UserDefaults defaults{folder.file("defaults.json")};
    BundleInfo bundle = BundleInfo::fromJson(std::string(R"({"CFBundleIdentifier": "com.kelvo.app", "KelvoICloudContainer": ")") +
                                             containerID + R"("})");
    AppPaths paths{"com.kelvo.app", folder.file("config"), folder.file("data")};
    FakeAccountGuard guard;
    FakePinStore pins;
    FakeIconStore icons;

    Launch() {
        // Creates the account folder along with Icons, but no store file; a test that needs one
        // has to put it there.
        std::filesystem::create_directories(folder.file("account/Icons"));
        guard.store = folder.file("account/default.store");
        guard.local = folder.file("account");
        icons.folder = folder.file("account/Icons");
    }

    std::filesystem::path recoveryFolder() const { return DataController::recoveryDirectory(paths, false); }

    std::unique_ptr<DataController> open(bool isPreview = false) {
        // Worked out anew on each call, before the controller is built, so settings changed
        // between two launches take effect. The date passed below is fixed, which keeps results
        // independent of the clock.
        guard.mode = CloudSyncMode::current(bundle, defaults, isPreview);
        return std::make_unique<DataController>(DataController::Environment{
            guard, pins, icons, defaults, bundle, paths, isPreview, Date(800'000'000)});
    }
};

}  // namespace kelvo::testing
