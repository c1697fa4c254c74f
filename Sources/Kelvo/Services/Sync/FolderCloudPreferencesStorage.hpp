#pragma once

#include "Kelvo/Services/Sync/PreferencesCloudStorage.hpp"
#include "KelvoPlatform/FolderCloud/CloudKeyValueStore.hpp"

namespace kelvo {

// Preference sync's store on this computer: the folder cloud's key-value store of the account
// signed in when it is made.
class FolderCloudPreferencesStorage : public PreferencesCloudStorage {
public:
    FolderCloudPreferencesStorage(FolderCloudConfiguration configuration, Scheduler& scheduler);

    DefaultsValue::Map dictionaryRepresentation() const override;
    std::optional<DefaultsValue> object(std::string_view key) const override;
    void set(const std::string& key, DefaultsValue value) override;
    void synchronize() override;
    void observeExternalChanges(QObject* context, ExternalChange handler) override;

private:
    CloudKeyValueStore store_;
};

}  // namespace kelvo
