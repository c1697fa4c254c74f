#pragma once

#include <set>

#include <QSize>

#include "Kelvo/Views/Repair/RepairOverlayFrame.hpp"
#include "KelvoCore/Support/UUID.hpp"

namespace kelvo {

class ConflictResolutionModel;
struct ViewServices;

// The overlay that settles days with competing versions: a card per day, a card per version with
// "采用这个版本" and its whole content behind "查看完整版本"; adopting one asks first.
class ConflictResolutionView : public RepairOverlayFrame {
    Q_OBJECT

public:
    explicit ConflictResolutionView(ViewServices& services, QWidget* parent = nullptr);

    static constexpr QSize largest{620, 560};

    ConflictResolutionModel& model() const { return *model_; }

protected:
    void rebuild() override;

private:
    QWidget* groupCard(std::size_t groupIndex);

    ConflictResolutionModel* model_;
    // The versions whose whole content is open, kept across rebuilds.
    std::set<UUID> open_;
};

}  // namespace kelvo
