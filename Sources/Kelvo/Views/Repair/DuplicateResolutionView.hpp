#pragma once

#include <QSize>

#include "Kelvo/Views/Repair/RepairOverlayFrame.hpp"

namespace kelvo {

class DuplicateResolutionModel;
struct ViewServices;

// The overlay that settles suspected duplicate days: a card per group, each member with its
// "保留这个", and "两个都保留" under them; keeping one asks first.
class DuplicateResolutionView : public RepairOverlayFrame {
    Q_OBJECT

public:
    explicit DuplicateResolutionView(ViewServices& services, QWidget* parent = nullptr);

    static constexpr QSize largest{560, 540};
    static constexpr int rowSpacing = 12;
    static constexpr qreal tileSize = 36;
    static constexpr int textSpacing = 4;
    static constexpr qreal namePoints = 13;
    static constexpr qreal infoPoints = 11;
    static constexpr qreal hasNotePoints = 11;
    static constexpr int minimumGap = 8;
    static constexpr qreal keepAllPoints = 11;

    DuplicateResolutionModel& model() const { return *model_; }

protected:
    void rebuild() override;

private:
    QWidget* card(std::size_t groupIndex);

    DuplicateResolutionModel* model_;
};

}  // namespace kelvo
