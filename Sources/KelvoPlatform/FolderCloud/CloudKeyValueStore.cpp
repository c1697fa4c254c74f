/*
 * Shares a map of keys between computers through one file per computer, where the latest write of
 * a key wins. set stamps a write into pending_; synchronize merges own_, pending_ and the other
 * computers' files, writes this computer's file and compares the resulting view with cache_ to
 * find what to announce. cache_ is also saved to disk, so a later run can tell what changed in
 * between. Reads put pending_ over merged_, so a value just set is visible before any exchange.
 * The folder watch calls synchronize when its signature changes, and signals are posted through
 * the scheduler.
 */
#include "KelvoPlatform/FolderCloud/CloudKeyValueStore.hpp"

#include <stdexcept>
#include <tuple>

#include <sys/stat.h>

#include "KelvoCore/Support/Clock.hpp"
#include "KelvoCore/Support/Json.hpp"
#include "KelvoFiles/AtomicFile.hpp"
#include "KelvoFiles/ConfinedPath.hpp"
#include "KelvoFiles/PrivateFolders.hpp"
#include "KelvoFiles/RegularFile.hpp"
#include "KelvoPlatform/FolderCloud/CloudFileError.hpp"
#include "KelvoPlatform/FolderCloud/CloudNames.hpp"
#include "KelvoPlatform/FolderCloud/DeviceIdentity.hpp"
#include "KelvoPlatform/FolderCloud/PropertyListSize.hpp"
#include "KelvoPlatform/FolderCloud/SignedInState.hpp"

namespace kelvo {
namespace {

bool isStorable(const DefaultsValue& value) {
    return value.as<bool>() || value.as<std::int64_t>() || value.as<double>() || value.as<std::string>() ||
           value.as<DefaultsValue::Bytes>();
}

// A file cut off in the middle of copying looks like a broken one, so a failed read, text that
// does not parse and JSON that is no object all give the same empty answer.
std::optional<json::Value> jsonObject(const RegularFile::Contents& contents) {
    if (contents.error) return std::nullopt;
    try {
        json::Value value = json::parse(contents.bytes);
        if (value.is_object()) return value;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

}  // namespace

CloudKeyValueStore::CloudKeyValueStore(FolderCloudConfiguration configuration, Scheduler& scheduler, QObject* parent)
    : QObject(parent), configuration_(std::move(configuration)), scheduler_(scheduler) {
    // The account is fixed here for the life of the store. Without an account or a device id the
    // store still takes writes and answers reads from memory, but synchronize returns false and no
    // watch is made.
    account_ = SignedInState::read(configuration_).activeAccount();
    if (const auto device = DeviceIdentity::load(configuration_)) deviceID_ = device->uuidString();
    if (!account_ || deviceID_.empty()) return;

    // synchronize rewrites this computer's file whole from own_ and pending_, so the earlier
    // writes have to be loaded before the first exchange.
    if (const auto own = jsonObject((keyValueFolder() / (deviceID_ + ".json")).read(maxFileBytes))) {
        try {
            for (const auto& [key, write] : own->at("values").items()) {
                own_.insert_or_assign(key, Write{DefaultsValue::fromJson(write.at("value")), write.at("time").get<double>(), deviceID_});
                clock_.observe(own_.at(key).time);
            }
        } catch (const std::exception&) {
            own_.clear();
        }
    }
    if (const auto cache = jsonObject(RegularFile::read(configuration_.keyValueCacheFile(*account_), maxFileBytes))) {
        try {
            for (const auto& [key, value] : cache->items()) cache_.insert_or_assign(key, DefaultsValue::fromJson(value));
        } catch (const std::exception&) {
            cache_.clear();
        }
    }
    // Until the first synchronize, reads see only this computer's writes; the other computers'
    // files have not been read yet.
    merged_ = own_;
    watch_ = std::make_unique<FolderWatch>(scheduler_, FolderWatch::safetyPoll, [this] {
        watch_->watch(
            {configuration_.keyValueFolder(*account_), configuration_.computerFolder, configuration_.signedInFile()});
        // The signature is taken before synchronize, so a file that arrives during the exchange
        // still differs at the next look. This computer's own write also changes it and causes one
        // more exchange, which writes nothing when pending_ is empty. The first look finds
        // lastSignature_ empty and therefore always synchronizes.
        const std::string signature = watchSignature();
        if (signature == lastSignature_) return;
        lastSignature_ = signature;
        synchronize();
    });
    watch_->lookAfter(FolderWatch::firstLook);
}

CloudKeyValueStore::~CloudKeyValueStore() { *alive_ = false; }

DefaultsValue::Map CloudKeyValueStore::dictionaryRepresentation() const {
    Writes writes = merged_;
    for (const auto& [key, write] : pending_) writes.insert_or_assign(key, write);
    return viewOf(writes);
}

// The order of the two lookups matters: a pending write hides the merged one without a comparison
// of times, as in dictionaryRepresentation.
std::optional<DefaultsValue> CloudKeyValueStore::object(std::string_view key) const {
    if (const auto pending = pending_.find(key); pending != pending_.end()) return pending->second.value;
    if (const auto merged = merged_.find(key); merged != merged_.end()) return merged->second.value;
    return std::nullopt;
}

void CloudKeyValueStore::set(const std::string& key, DefaultsValue value) {
    if (!isStorable(value)) throw std::invalid_argument("the key-value store keeps texts, numbers, Booleans and bytes");
    // The stamp is taken now and not at the exchange, so a write that waited a long time competes
    // by when it was made. Setting a key twice before an exchange leaves one pending write, with
    // the second stamp.
    pending_.insert_or_assign(key, Write{std::move(value), clock_.stamp(Clock::now().timeIntervalSinceReferenceDate()), deviceID_});
}

bool CloudKeyValueStore::synchronize() {
    lastError_.reset();
    if (!account_ || deviceID_.empty()) return false;
    // The id must be settled first: it names the file to write, tells readOthers which file to
    // skip and breaks ties between equal times.
    followNewDeviceID();
    if (SignedInState::read(configuration_).activeAccount() != account_) {
        // Announced once per store, however many calls find another account; nothing is read or
        // written for that account.
        if (!accountChangePosted_) post({}, accountChange);
        accountChangePosted_ = true;
        return false;
    }
    if (configuration_.prepareRoot()) return false;

    // Noted before the pending writes enter cache_ below, after which an empty cache could no
    // longer be recognized.
    const bool cacheWasEmpty = cache_.empty();
    const ConfinedPath folder = keyValueFolder();
    const Writes others = readOthers(folder);
    for (const auto& [key, write] : others) clock_.observe(write.time);
    Writes merged = own_;
    mergeInto(merged, others);
    if (!pending_.empty()) {
        Writes ownWithPending = own_;
        for (const auto& [key, write] : pending_) ownWithPending.insert_or_assign(key, write);
        Writes candidate = ownWithPending;
        // A pending write goes into this computer's file even when it loses the view. If it has
        // time 10 and another computer wrote the key at 12, the file holds the write of 10 while
        // the view shows that of 12.
        mergeInto(candidate, others);
        std::vector<std::string> pendingKeys;
        for (const auto& [key, write] : pending_) pendingKeys.push_back(key);
        // The limit applies to the merged view of all computers, not to this one's file. At
        // 1,000,000 bytes or more nothing is written, but the pending writes stay, still show in
        // reads and are tried again at the next synchronize; the other computers' values are taken
        // in all the same.
        if (PropertyListSize::binarySize(viewOf(candidate)) >= quotaBytes) {
            post(pendingKeys, quotaViolationChange);
        } else {
            json::Value values = json::Value::object();
            for (const auto& [key, write] : ownWithPending) values[key] = {{"value", write.value.toJson()}, {"time", write.time}, {"device", deviceID_}};
            const ConfinedPath file = folder / (deviceID_ + ".json");
            std::error_code error = folder.createFolders();
            if (!error) error = file.writeAtomically(json::writeCompact({{"device", deviceID_}, {"values", values}}));
            // own_, pending_ and merged_ are still unchanged here, so the next synchronize can
            // make the same attempt again.
            if (error) {
                lastError_ = cloudFileError(file, error);
                return false;
            }
            own_ = std::move(ownWithPending);
            // This computer's own writes are no news to it.
            for (const auto& [key, write] : pending_) cache_.insert_or_assign(key, write.value);
            pending_.clear();
            merged = std::move(candidate);
        }
    }
    merged_ = std::move(merged);

    const DefaultsValue::Map view = viewOf(merged_);
    // A pending write that lost to a later one is in cache_ with its own value, so it differs from
    // the view and its key is announced.
    std::vector<std::string> changed;
    for (const auto& [key, value] : view) {
        const auto cached = cache_.find(key);
        if (cached == cache_.end() || !(cached->second == value)) changed.push_back(key);
    }
    // lastSeen_ starts empty in each run, so keys known only from a computer's file that is
    // missing at the first read drop out of the view and are named here.
    for (const auto& [key, value] : cache_) {
        if (!view.contains(key)) changed.push_back(key);
    }
    // The first completed exchange is always announced, even with no keys. With an empty cache it
    // names the whole view, otherwise only the differences.
    if (!initialSyncPosted_) {
        std::vector<std::string> keys;
        if (cacheWasEmpty) {
            for (const auto& [key, value] : view) keys.push_back(key);
        } else {
            keys = changed;
        }
        initialSyncPosted_ = true;
        post(std::move(keys), initialSyncChange);
    } else if (!changed.empty()) {
        post(changed, serverChange);
    }
    if (!changed.empty() || cache_.empty()) {
        cache_ = view;
        saveCache();
    }
    return true;
}

void CloudKeyValueStore::followNewDeviceID() {
    // The store's mirror takes a new id when it finds this computer's home folder copied to another;
    // this computer's writes move with it, and the copy keeps the old file.
    const auto device = DeviceIdentity::load(configuration_);
    // An identity that cannot be loaded leaves the current id in use.
    if (!device || device->uuidString() == deviceID_) return;
    deviceID_ = device->uuidString();
    // Moving the written values into pending_ makes the same synchronize write them all to the
    // file of the new id. A key already pending keeps its newer value, and the moved writes keep
    // their times, so their order against other computers' writes stays as it was.
    for (auto& [key, write] : own_) {
        write.device = deviceID_;
        if (!pending_.contains(key)) pending_.insert_or_assign(key, write);
    }
    own_.clear();
    for (auto& [key, write] : pending_) write.device = deviceID_;
}

// Dereferences account_, so callers must have made sure that there is one.
ConfinedPath CloudKeyValueStore::keyValueFolder() const {
    return configuration_.openRoot() / FolderCloudConfiguration::keyValuePath(*account_);
}

CloudKeyValueStore::Writes CloudKeyValueStore::readOthers(const ConfinedPath& folder) {
    std::error_code error;
    const std::vector<ConfinedPath::Entry> entries = folder.list(error);
    if (error == std::errc::too_many_symbolic_link_levels) lastError_ = cloudFileError(folder, error);
    for (const ConfinedPath::Entry& entry : entries) {
        const std::string& name = entry.name;
        // <device id>.json only: conflict copies and half-copied temporary files are not a computer's.
        if (name.size() != 41 || !name.ends_with(".json")) continue;
        // A UUID's 36 characters and the 5 of ".json" make up the 41 tested above.
        const std::string device = name.substr(0, 36);
        if (device == deviceID_ || !CloudNames::isUUIDName(device)) continue;
        if (entry.isLink()) {
            lastError_ = CloudError::refusedLink((folder / name).shown());
            continue;
        }
        const auto document = jsonObject((folder / name).read(maxFileBytes));
        if (!document) continue;
        // Collected apart and stored only once the whole file has been decoded, so a bad entry
        // leaves the computer's previous values in lastSeen_. A value of a kind that is not
        // storable is dropped alone.
        Writes file;
        try {
            for (const auto& [key, write] : document->at("values").items()) {
                DefaultsValue value = DefaultsValue::fromJson(write.at("value"));
                const double time = write.at("time").get<double>();
                if (isStorable(value)) file.insert_or_assign(key, Write{std::move(value), time, device});
            }
        } catch (const std::exception&) {
            continue;  // read again when it has arrived whole
        }
        lastSeen_.insert_or_assign(device, std::move(file));
    }
    // A computer's file that is gone or half-copied for a moment (a sync service replaces a file by
    // deleting it and renaming the new copy in) still holds what was last read of it: only a
    // computer's own writes change its values, never the absence of its file.
    Writes writes;
    for (const auto& [device, file] : lastSeen_) mergeInto(writes, file);
    return writes;
}

// Comparing time and then device id gives the same winner in whatever order the files are merged.
// With equal times, device "B" beats device "A" whether it comes first or second.
void CloudKeyValueStore::mergeInto(Writes& merged, const Writes& writes) {
    for (const auto& [key, write] : writes) {
        const auto existing = merged.find(key);
        if (existing == merged.end() ||
            std::tie(existing->second.time, existing->second.device) < std::tie(write.time, write.device)) {
            merged.insert_or_assign(key, write);
        }
    }
}

DefaultsValue::Map CloudKeyValueStore::viewOf(const Writes& writes) {
    DefaultsValue::Map view;
    for (const auto& [key, write] : writes) view.insert_or_assign(key, write.value);
    return view;
}

// Uses only names, sizes and modification times, so a look reads no computer's file. The
// nanoseconds let a rewrite of equal size within the same second count as a change.
std::string CloudKeyValueStore::watchSignature() const {
    std::string signature = json::writeCompact(SignedInState::read(configuration_).activeAccount().value_or(""));
    std::error_code error;
    for (const ConfinedPath::Entry& entry : keyValueFolder().list(error)) {
        const struct stat& status = entry.status;
        signature += "|" + entry.name + ":" + std::to_string(status.st_size) + ":" +
                     std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec);
    }
    return signature;
}

void CloudKeyValueStore::post(std::vector<std::string> keys, ChangeReason reason) {
    // The queued call holds only a weak pointer to alive_, so it does nothing once the store is
    // destroyed.
    scheduler_.post([this, alive = std::weak_ptr<bool>(alive_), keys = std::move(keys), reason] {
        if (alive.lock()) emit didChangeExternally(keys, reason);
    });
}

void CloudKeyValueStore::saveCache() const {
    json::Value values = json::Value::object();
    for (const auto& [key, value] : cache_) values[key] = value.toJson();
    const std::filesystem::path file = configuration_.keyValueCacheFile(*account_);
    // A failed save is not reported. The cache decides only which keys a later run announces, not
    // the values it reads.
    if (!PrivateFolders::create(file.parent_path())) AtomicFile::write(file, json::writeCompact(values));
}

}  // namespace kelvo
