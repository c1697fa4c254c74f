#pragma once

#include <memory>
#include <optional>

#include "Kelvo/Services/DataController.hpp"
#include "Kelvo/Services/StoreNeighbours.hpp"

namespace kelvo {

// The store owner's neighbours for the process until the account guard, the pin store and the icon
// store take their place: no account is known, so the store is the default store in the
// Application Support folder (made here outside the preview, as the guard would), the pin lives in
// memory only, and icon files are not written back.
class StandInNeighbours {
public:
    StandInNeighbours();
    ~StandInNeighbours();

    DataController::Environment environment();

private:
    class AccountGuard;
    class PinStore;
    class IconStore;

    bool isPreview_;
    AppPaths paths_;
    std::unique_ptr<AccountGuard> accountGuard_;
    std::unique_ptr<PinStore> pins_;
    std::unique_ptr<IconStore> icons_;
};

}  // namespace kelvo
