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
    static constexpr int listSpacing = 16;
    static constexpr int listHorizontalPadding = 26;
    static constexpr int listVerticalPadding = 16;
    static constexpr qreal cardRadius = 16;
    static constexpr int cardPadding = 14;
    static constexpr int cardSpacing = 10;

    ConflictResolutionModel& model() const { return *model_; }

private:
    void scheduleRebuild();
    void rebuild();
    QWidget* groupCard(std::size_t groupIndex);

    ConflictResolutionModel* model_;
    // The versions whose whole content is open, kept across rebuilds.
    std::set<UUID> open_;
    bool rebuildScheduled_ = false;
};

}  // namespace kelvo
