#pragma once

#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "KelvoCore/Support/Json.hpp"
#include "KelvoPlatform/FolderCloud/CloudAssetStore.hpp"
#include "KelvoPlatform/ModelStore/ModelObject.hpp"

namespace kelvo {

// A row's fields as a log line carries them: dates as seconds since 2001, UUIDs as upper-case
// text, Booleans as JSON Booleans, bytes as {"$data": Base64} and bytes kept outside the row as
// {"$asset": hash}, their bytes in the asset store.
class CloudRecordCoding {
public:
    CloudRecordCoding() = delete;

    // Writes the row's external bytes to the assets first. When one cannot be written, `error` says
    // why and the result is that asset's field alone ({"$asset": hash}).
    static json::Value encode(const ModelObject& object, const CloudAssetStore& assets, std::error_code& error);

    // One value per attribute of the entity, or none when a field has the wrong kind, an asset is
    // missing or refused, or a required field is absent.
    static std::optional<std::vector<StoreValue>> decode(const EntityDescription& entity, const json::Value& fields,
                                                         const CloudAssetStore& assets);
    // The assets the fields name for the entity's external attributes that have not arrived yet
    // (`CloudAssetStore::isAwaited`), each once: a line naming one waits for them.
    static std::vector<std::string> awaitedAssets(const EntityDescription& entity, const json::Value& fields,
                                                  const CloudAssetStore& assets);
};

}  // namespace kelvo
