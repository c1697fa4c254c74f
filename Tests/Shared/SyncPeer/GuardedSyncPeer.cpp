/*
 * Plays one computer of a sync scenario, driven by JSON commands. Construction wires the account
 * guard to a folder cloud and starts the bootstrap; its ready signal opens the store, then the
 * preferences and sync services that depend on it. Commands arrive in handle(), which answers at
 * once or through a callback when the work ends. Account requests, readiness and store opening are
 * appended to one event list, which state() reports so that a script can check their order.
 * Termination closes the store before leaving the event loop.
 */
#include "GuardedSyncPeer.hpp"

#include <QCoreApplication>
#include <QTimer>

#include "Kelvo/Services/Account/FolderCloudAccountAccess.hpp"
#include "Kelvo/Services/Account/SyncArchive.hpp"
#include "Kelvo/Services/Appearance/IconStore.hpp"
#include "KelvoCore/Model/EventValidationError.hpp"
#include "KelvoCore/Support/Clock.hpp"
#include "KelvoCore/Themes/CustomThemeLibrary.hpp"
#include "KelvoFiles/PrivateFolders.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "MirrorImports.hpp"

namespace kelvo {

namespace fs = std::filesystem;

// The folder cloud's account, telling the peer of every account request it makes.
class GuardedSyncPeer::CountingCloud : public CloudAccountAccess {
public:
    CountingCloud(FolderCloudConfiguration configuration, Scheduler& scheduler, std::function<void(std::string)> log)
        : cloud_(std::move(configuration), scheduler), log_(std::move(log)) {}

    // Logged before forwarding, so the event stands in the list even if the answer is late or
    // never comes. Record name requests are passed on without an entry.
    void accountStatus(const std::string& containerID, Answer<CloudAccountStatus> answer) override {
        log_("askStatus");
        cloud_.accountStatus(containerID, std::move(answer));
    }
    void userRecordName(const std::string& containerID, Answer<std::string> answer) override {
        cloud_.userRecordName(containerID, std::move(answer));
    }
    void observeAccountChanges(std::function<void()> handler) override {
        // The entry is written before the handler runs, so it precedes every event the handler
        // causes.
        cloud_.observeAccountChanges([this, handler = std::move(handler)] {
            log_("accountChanged");
            handler();
        });
    }

private:
    FolderCloudAccountAccess cloud_;
    std::function<void(std::string)> log_;
};

// Holds no pins: nothing needs adopting, no event counts as pinned, and requests to pin or release
// have no effect.
class GuardedSyncPeer::Pins : public PinStoreAccess {
public:
    bool needsLegacyAdoption() const override { return false; }
    void adoptLegacy(const std::vector<UUID>&, const std::optional<UUID>&) override {}
    void pin(const std::optional<UUID>&, bool) override {}
    bool isPinned(const UUID&) const override { return false; }
    void releaseIfPinned(const UUID&) override {}
};

class GuardedSyncPeer::Icons : public IconStoreAccess {
public:
    // The folder is asked of the guard at each use instead of being stored, so a change of the
    // guard's local directory is followed.
    explicit Icons(const AccountGuard& guard)
        : guard_(guard), files_([&guard] { return guard.localDirectory() / "Icons"; }) {}
    fs::path directory() const override { return guard_.localDirectory() / "Icons"; }
    void materializeMissing(ModelContext&) override {}
    std::string savePNG(const QImage& image) override { return files_.savePNG(image); }
    void remove(const std::optional<std::string>& name) override { files_.remove(name); }
    void deleteUnreferenced(const std::vector<std::string>& names, ModelContext& context) override {
        files_.deleteUnreferenced(names, context);
    }

private:
    const AccountGuard& guard_;
    IconStore files_;
};

// Builds the parts in order of dependence: the guard needs the cloud, the icons need the guard,
// and the bootstrap needs a guard whose terminator, archive writer and transitions are already
// set. The store, preferences and sync services stay null until the bootstrap reports ready.
GuardedSyncPeer::GuardedSyncPeer(const AppPaths& paths, const BundleInfo& bundle)
    : paths_(paths),
      bundle_(bundle),
      defaults_(paths.defaultsFile()),
      configuration_(FolderCloudConfiguration::fromEnvironment()),
      cloud_(std::make_unique<CountingCloud>(configuration_, scheduler_, [this](std::string event) { log(event); })),
      pins_(std::make_unique<Pins>()) {
    AccountGuard::LocalCopyServices services{
        // Until the full archive's move is plugged in: a closed store file copied as it is.
        [this](const fs::path& from, const fs::path& to) { SyncArchive::migrateClosedLegacyStore(from, to, archiveEnvironment()); },
        [](const std::map<std::string, std::string>& settings, UserDefaults& target) {
            for (const auto& [key, value] : settings) target.set(key, value);
        },
        [] { return std::vector<std::string>{"system"}; },
    };
    guard_ = std::make_unique<AccountGuard>(defaults_, bundle_, paths_, false, *cloud_, std::move(services));
    icons_ = std::make_unique<Icons>(*guard_);
    guard_->setTerminator(this);
    guard_->setArchiveWriter([this](ModelContext* context, const fs::path& folder, Date) { return writeArchive(context, folder); });
    // The guard may call these before the store has opened, hence the null checks: until then the
    // sync mode reads as disabled, and starting or stopping preferences does nothing.
    AccountTransitionServices transitions;
    transitions.storeSyncMode = [this] { return store_ ? store_->syncMode() : CloudSyncMode::disabled(); };
    transitions.stopPreferencesSync = [this] {
        if (preferences_) preferences_->stop();
    };
    transitions.startPreferencesSync = [this](const CloudSyncMode& mode) {
        if (preferences_) preferences_->start(mode);
    };
    guard_->setTransitionServices(std::move(transitions));

    // Read once and captured by value, so the bootstrap sees the same mode however the defaults
    // change later.
    const CloudSyncMode mode = CloudSyncMode::current(bundle_, defaults_, false);
    bootstrap_ = std::make_unique<AppBootstrap>(*guard_, [mode] { return mode; });
    // Connected before prepare(), or a ready signal sent during that call would be lost and the
    // store would never open.
    connect(bootstrap_.get(), &AppBootstrap::readyChanged, this, [this] {
        log("ready");
        openStore();
    });
    bootstrap_->prepare();
}

GuardedSyncPeer::~GuardedSyncPeer() { close(); }

void GuardedSyncPeer::log(const std::string& event) { events_.push_back(event); }

// The store comes first because the preferences start in its sync mode and the sync services keep
// references to it and its mirror. The mirror pointer may be null when the store runs unsynced.
void GuardedSyncPeer::openStore() {
    store_ = std::make_unique<DataController>(DataController::Environment{
        *guard_, *pins_, *icons_, defaults_, bundle_, paths_, false, Clock::now(), [this](ModelContainer& container) {
            return std::make_unique<StoreMirror>(container, configuration_, scheduler_);
        }});
    preferences_ = std::make_unique<PeerPreferences>(*guard_, defaults_, bundle_, configuration_, scheduler_);
    preferences_->start(store_->syncMode());
    syncServices_ = std::make_unique<PeerSyncServices>(
        PeerSyncServices::Parts{*store_, *guard_, store_->mirror(), *icons_, defaults_, configuration_, scheduler_});
    log("storeOpened");
    // The list is emptied before the first answer, so each waiter is answered once and a callback
    // that touches the list cannot disturb the loop.
    for (const auto& answer : std::exchange(waitingForStore_, {})) answer(state());
}

// The sync services refer to the store and must go first. A second call is harmless, as happens
// when termination is followed by the destructor.
void GuardedSyncPeer::close() {
    syncServices_.reset();
    store_.reset();
}

void GuardedSyncPeer::requestTermination() {
    // On a later turn, so the answer of the command that caused it is written first.
    QTimer::singleShot(0, this, [this] {
        close();
        QCoreApplication::exit(0);
    });
}

SyncArchive::Environment GuardedSyncPeer::archiveEnvironment() {
    return {*pins_,
            [] { return std::optional<UUID>(); },
            defaults_,
            [] { return CustomThemeLibrary().encoded(); },
            [] { return Clock::now(); },
            TimeZone::system(),
            TimeZone::system()};
}

// A null context stands for the store's main context, so it may be passed only while the store is
// open.
fs::path GuardedSyncPeer::writeArchive(ModelContext* context, const fs::path& folder) {
    ModelContext& source = context ? *context : store_->container().mainContext();
    return SyncArchive::write(source, folder, Clock::now(), archiveEnvironment());
}

// Can be asked before the store opens: "opened" and "synced" are then false and "startupError" is
// null. Absent texts become null, which keeps them apart from empty ones.
json::Value GuardedSyncPeer::state() const {
    const auto text = [](const std::optional<std::string>& value) { return value ? json::Value(*value) : json::Value(nullptr); };
    json::Value value = {
        {"ready", bootstrap_->ready()},
        {"opened", store_ != nullptr},
        {"synced", store_ && store_->mirror()},
        {"startupError", store_ ? text(store_->startupError()) : json::Value(nullptr)},
        {"storeURL", guard_->storeURL().string()},
        {"writesBlocked", guard_->writesBlocked()},
        {"requiresRestart", guard_->requiresRestart()},
        {"switchDetected", guard_->switchDetected()},
        {"verified", text(guard_->verifiedAccount())},
        {"observed", text(guard_->observedAccount())},
        {"message", text(guard_->identityCheckMessage())},
        {"canResume", guard_->canResumeOriginalAccount()},
        {"canPrepareNew", guard_->canPrepareNewAccount()},
        {"paused", defaults_.boolean("syncPausedByAccountSwitch")},
        {"original", text(defaults_.string("syncAccountUserRecordName"))},
        {"events", events_},
    };
    return value;
}

// Asks the guard before touching the store, so a refused save inserts nothing and answers with the
// guard's message. The caller must have made sure that the store is open.
json::Value GuardedSyncPeer::save(const json::Value& command) {
    try {
        guard_->requireWritableSession();
    } catch (const EventValidationError& error) {
        return {{"error", error.message()}};
    }
    ModelContext& context = store_->container().mainContext();
    auto day = ModelObject::make(EventEntity::description());
    const UUID id = UUID::random();
    day->set(EventEntity::id, id);
    day->set(EventEntity::name, command.value("name", std::string("日子")));
    day->set(EventEntity::targetDate, Date(800'000'000.0));
    day->set(EventEntity::createdAt, Clock::now());
    context.insert(day);
    context.save();
    return {{"id", id.uuidString()}};
}

json::Value GuardedSyncPeer::names() {
    json::Value list = json::Value::array();
    for (const auto& row : store_->activeEvents(store_->container().mainContext())) list.push_back(row->get(EventEntity::name));
    return {{"names", list}};
}

// "state", "waitStore" and "wait" come before the store check because they work without one. Every
// later branch relies on that check, as the store, preferences and sync services are used without
// further tests.
void GuardedSyncPeer::handle(const json::Value& command, std::function<void(json::Value)> answer) {
    const std::string name = command.value("cmd", "");
    if (name == "state") return answer(state());
    if (name == "waitStore") {
        if (store_) return answer(state());
        // Held until openStore() answers it; if the account never settles, no answer is given.
        waitingForStore_.push_back(std::move(answer));
        return;
    }
    if (name == "wait") {
        QTimer::singleShot(command.value("ms", 0), this, [answer] { answer({{"ok", true}}); });
        return;
    }
    if (!store_) return answer({{"error", "the store is not open yet"}});
    // Searching backwards from position 0 can match only at the start: "prefs.set" gives 0, while
    // "my.prefs.set" gives npos.
    if (name.rfind("prefs.", 0) == 0) return answer(preferences_->handle(command));
    if (name == "save") return answer(save(command));
    if (name == "names") return answer(names());
    if (name == "export" || name == "import") {
        StoreMirror* mirror = store_->mirror();
        if (!mirror) return answer({{"error", "unsynced"}});
        if (name == "export") mirror->exportNow();
        else mirror->importNow();
        // An export also waits here, so "ok" means that the mirror is set up and no import is
        // running.
        return testing::whenImportsEnd(*mirror, [answer] { answer({{"ok", true}}); });
    }
    if (name == "recheck") {
        return guard_->recheckPausedAccount(guard_->configuredContainerID(), {}, [this, answer] { answer(state()); });
    }
    if (name == "resume") {
        return guard_->resumeOriginalAccountSync({}, [answer](std::optional<EventValidationError> refusal) {
            answer(refusal ? json::Value{{"error", refusal->message()}} : json::Value{{"ok", true}});
        });
    }
    // Failures arrive as exceptions and become an error answer, so the peer goes on taking
    // commands.
    if (name == "newCopy") {
        try {
            const fs::path archive = guard_->archiveLocalCopy(nullptr, Clock::now(), paths_.defaultStoreDirectory());
            return answer({{"archive", archive.string()}});
        } catch (const std::exception& error) {
            return answer({{"error", error.what()}});
        }
    }
    // An empty result means that the services do not know the command either, which leaves the
    // final error.
    if (auto answered = syncServices_->handle(command)) return answer(std::move(*answered));
    answer({{"error", "unknown command"}});
}

}  // namespace kelvo
