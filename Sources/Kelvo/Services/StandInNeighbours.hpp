#pragma once

#include <memory>
#include <optional>

#include "Kelvo/Services/DataController.hpp"
#include "Kelvo/Services/StoreNeighbours.hpp"

namespace kelvo {

// The store owner's neighbours for the process until the account guard's start-up preparation and
// the icon store take their place: no account is known, so the store is the default store in the
// Application Support folder (made here outside the preview, as the guard would), and icon files
// are not written back. The pin is the pin store's. The writes reach the running application; until
// the backup service takes its place, recovering from a backup is refused.
class StandInNeighbours {
public:
    StandInNeighbours();
    ~StandInNeighbours();

    DataController::Environment environment();
    static DataController::WriteNeighbours writeNeighbours();

private:
    class AccountGuard;
    class IconStore;

    bool isPreview_;
    AppPaths paths_;
    std::unique_ptr<AccountGuard> accountGuard_;
    std::unique_ptr<IconStore> icons_;
};

}  // namespace kelvo
