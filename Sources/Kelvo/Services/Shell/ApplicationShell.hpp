#pragma once

#include "Kelvo/Services/Store/StoreNeighbours.hpp"

namespace kelvo {

// The store owner's view of the running application: the clock's data-changed signal and the
// router's selection and error alert, reached only when a write asks for them.
class ApplicationShell : public StoreShellAccess {
public:
    static ApplicationShell& shared();

    void dataChanged() override;
    std::optional<UUID> selectedID() const override;
    void setSelectedID(std::optional<UUID> eventID) override;
    void showError(const std::string& message) override;
};

}  // namespace kelvo
