#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <QObject>

#include "Kelvo/Services/Account/AccountGuard.hpp"
#include "Kelvo/Services/Account/AppBootstrap.hpp"
#include "Kelvo/Services/Account/SyncArchive.hpp"
#include "Kelvo/Services/Shell/ApplicationTerminator.hpp"
#include "Kelvo/Services/Store/DataController.hpp"
#include "KelvoCore/Support/Json.hpp"
#include "KelvoPlatform/FolderCloud/StoreMirror.hpp"
#include "KelvoPlatform/QtScheduler.hpp"
#include "KelvoPlatform/UserDefaults.hpp"
#include "PeerPreferences.hpp"
#include "PeerSyncServices.hpp"

namespace kelvo {

// One computer as the application runs it: the account guard settles the account behind the
// start-up gate, the store owner opens the store after it (mirrored only when the guard allows),
// every save asks the write guard, and an account change ends the process with status 0 once the
// store is closed. Driven by one JSON command per line, like SyncPeer.
class GuardedSyncPeer : public QObject, private ApplicationTerminator {
    Q_OBJECT

public:
    GuardedSyncPeer(const AppPaths& paths, const BundleInfo& bundle);
    ~GuardedSyncPeer() override;

    void handle(const json::Value& command, std::function<void(json::Value)> answer);
    // Closes the mirror and the store.
    void close();

private:
    class CountingCloud;
    class Pins;
    class Icons;

    void requestTermination() override;
    void openStore();
    json::Value state() const;
    json::Value save(const json::Value& command);
    json::Value names();
    std::filesystem::path writeArchive(ModelContext* context, const std::filesystem::path& folder);
    SyncArchive::Environment archiveEnvironment();
    void log(const std::string& event);

    AppPaths paths_;
    BundleInfo bundle_;
    QtScheduler scheduler_;
    UserDefaults defaults_;
    FolderCloudConfiguration configuration_;
    std::unique_ptr<CountingCloud> cloud_;
    std::unique_ptr<Pins> pins_;
    std::unique_ptr<Icons> icons_;
    std::unique_ptr<AccountGuard> guard_;
    std::unique_ptr<AppBootstrap> bootstrap_;
    std::unique_ptr<DataController> store_;
    std::unique_ptr<PeerSyncServices> syncServices_;
    json::Value events_ = json::Value::array();
    std::vector<std::function<void(json::Value)>> waitingForStore_;
    std::unique_ptr<PeerPreferences> preferences_;
};

}  // namespace kelvo
