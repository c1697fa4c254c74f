#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "Kelvo/Services/Account/AccountGuard.hpp"
#include "Kelvo/Services/Account/CloudAccountAccess.hpp"
#include "Kelvo/Services/Shell/ApplicationTerminator.hpp"
#include "KelvoCore/Support/Json.hpp"
#include "KelvoPlatform/AppPaths.hpp"
#include "KelvoPlatform/BundleInfo.hpp"
#include "KelvoPlatform/UserDefaults.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo::testing {

// Answers each request at once with what the test set, or, while `holding`, keeps the answers
// until the test releases them (a cloud that is slow to answer). Changes of the account are
// reported when the test says so.
class FakeCloudAccount : public CloudAccountAccess {
public:
    std::variant<CloudAccountStatus, CloudError> status = CloudAccountStatus::available;
    std::variant<std::string, CloudError> record = std::string("_user1");
    std::vector<std::string> askedContainers;
    bool holding = false;
    std::vector<std::function<void()>> held;
    std::vector<std::function<void()>> changeHandlers;

    void accountStatus(const std::string& containerID, Answer<CloudAccountStatus> answer) override {
        askedContainers.push_back(containerID);
        // The answer is taken when asked, as the folder cloud reads its file.
        answerWith([answer, value = status] { answer(value); });
    }
    void userRecordName(const std::string& containerID, Answer<std::string> answer) override {
        askedContainers.push_back(containerID);
        answerWith([answer, value = record] { answer(value); });
    }
    void observeAccountChanges(std::function<void()> handler) override { changeHandlers.push_back(std::move(handler)); }

    void signIn(const std::string& recordName) {
        status = CloudAccountStatus::available;
        record = recordName;
    }
    void reportAccountChange() {
        for (const auto& handler : changeHandlers) handler();
    }
    // Gives the oldest held answer; false when none is held.
    bool releaseOne() {
        if (held.empty()) return false;
        auto answer = std::move(held.front());
        held.erase(held.begin());
        answer();
        return true;
    }
    void releaseAll() {
        while (releaseOne()) {
        }
    }

private:
    void answerWith(std::function<void()> answer) {
        if (holding) held.push_back(std::move(answer));
        else answer();
    }
};

// Records, in order, what the guard stops and starts around an account change, and its requests to
// end the run.
class RecordingTransitions : public ApplicationTerminator {
public:
    std::vector<std::string> calls;
    int terminations = 0;
    // What the store owner opened with.
    CloudSyncMode storeMode = CloudSyncMode::disabled();

    void requestTermination() override {
        ++terminations;
        calls.push_back("terminate");
    }

    void attach(AccountGuard& guard) {
        auto record = [this](std::string name) { return [this, name] { calls.push_back(name); }; };
        auto start = [this](std::string name) {
            return [this, name](const CloudSyncMode& mode) { calls.push_back(name + ":" + mode.containerID().value_or("off")); };
        };
        AccountTransitionServices services;
        services.stopPreferencesSync = record("stopPreferences");
        services.stopConflictCenter = record("stopConflicts");
        services.stopSyncStatus = record("stopStatus");
        services.startPreferencesSync = start("startPreferences");
        services.startConflictCenter = start("startConflicts");
        services.startSyncStatus = start("startStatus");
        services.storeSyncMode = [this] {
            calls.push_back("storeMode");
            return storeMode;
        };
        services.rescheduleReminders = record("reschedule");
        services.suspendRemindersForAccountTransition = record("suspendReminders");
        guard.setTransitionServices(std::move(services));
        guard.setTerminator(this);
    }

    int count(const std::string& name) const { return static_cast<int>(std::count(calls.begin(), calls.end(), name)); }
};

// A bundle with these two cloud entries; an absent one is left out.
inline BundleInfo cloudBundle(const std::optional<std::string>& container, const std::optional<std::string>& environment) {
    json::Value entries = {{"CFBundleIdentifier", "com.kelvo.app"}};
    if (container) entries["KelvoICloudContainer"] = *container;
    if (environment) entries["KelvoICloudEnvironment"] = *environment;
    return BundleInfo::fromJson(entries.dump());
}

inline std::string readFile(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

inline BundleInfo shippedBundle(const std::string& flavour) {
    return BundleInfo::fromJson(readFile(std::string(KELVO_SOURCE_DIR) + "/Resources/Info." + flavour + ".json"));
}

// A guard on a data home in a temporary folder, with the release identity so that the store's
// base is <data home>/Kelvo; the legacy store move copies the file, or fails on demand.
struct GuardFixture {
    TemporaryFolder home;
    UserDefaults defaults;
    FakeCloudAccount cloud;
    bool failMove = false;
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> moves;
    std::vector<std::map<std::string, std::string>> appliedSettings;

    std::filesystem::path base() const { return home.path() / "data" / "Kelvo"; }
    AppPaths paths() const { return AppPaths("com.kelvo.app", home.path() / "config", home.path() / "data"); }

    std::unique_ptr<AccountGuard> makeGuard(const BundleInfo& bundle, bool isPreview = false) {
        AccountGuard::LocalCopyServices services{
            [this](const std::filesystem::path& from, const std::filesystem::path& to) {
                moves.emplace_back(from, to);
                if (failMove) throw std::runtime_error("move failed");
                std::filesystem::create_directories(to.parent_path());
                std::filesystem::copy_file(from, to);
            },
            [this](const std::map<std::string, std::string>& settings, UserDefaults& target) {
                appliedSettings.push_back(settings);
                for (const auto& [key, value] : settings) target.set(key, value);
            },
            [] { return std::vector<std::string>{"system", "paper", "my-custom"}; },
        };
        return std::make_unique<AccountGuard>(defaults, bundle, paths(), isPreview, cloud, std::move(services));
    }
};

}  // namespace kelvo::testing
