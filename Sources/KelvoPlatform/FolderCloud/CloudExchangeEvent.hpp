#pragma once

#include <optional>

#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/UUID.hpp"
#include "KelvoPlatform/FolderCloud/CloudError.hpp"

namespace kelvo {

// One exchange of the store's mirror, posted when it starts (no end date) and again when it ends.
struct CloudExchangeEvent {
    enum class Type { setup, importChanges, exportChanges };

    UUID identifier;
    Type type = Type::setup;
    Date startDate;
    std::optional<Date> endDate;
    bool succeeded = false;
    std::optional<CloudError> error;
    // After an import: the files of other computers that lines wait for (images not arrived yet,
    // logs with a region not readable yet); those lines are read again at every poll.
    int waitingFiles = 0;
    // After an export: this computer found its log written by another computer with its device id
    // (a copied home folder), took a new id and exported everything it has again.
    bool tookNewDeviceID = false;
};

}  // namespace kelvo
