/*
 * Forwards preference reads and writes to the store it owns and hands that store's change signal
 * to the registered handlers.
 */
#include "Kelvo/Services/Sync/FolderCloudPreferencesStorage.hpp"

namespace kelvo {

FolderCloudPreferencesStorage::FolderCloudPreferencesStorage(FolderCloudConfiguration configuration, Scheduler& scheduler)
    : store_(std::move(configuration), scheduler) {}

DefaultsValue::Map FolderCloudPreferencesStorage::dictionaryRepresentation() const { return store_.dictionaryRepresentation(); }

std::optional<DefaultsValue> FolderCloudPreferencesStorage::object(std::string_view key) const { return store_.object(key); }

void FolderCloudPreferencesStorage::set(const std::string& key, DefaultsValue value) { store_.set(key, std::move(value)); }

void FolderCloudPreferencesStorage::synchronize() {
    // The store itself announces what the exchange brought; a failed one is retried by its watch.
    (void)store_.synchronize();
}

// The connection ends with `context` or the store, whichever goes first, so the handler may use
// what lives as long as `context`. Each call adds a connection: registering twice runs the handler
// twice per change.
void FolderCloudPreferencesStorage::observeExternalChanges(QObject* context, ExternalChange handler) {
    QObject::connect(&store_, &CloudKeyValueStore::didChangeExternally, context,
                     [handler = std::move(handler)](const std::vector<std::string>& keys, int reason) { handler(keys, reason); });
}

}  // namespace kelvo
