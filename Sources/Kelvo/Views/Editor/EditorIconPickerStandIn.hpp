#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include <QWidget>

#include "Kelvo/Views/Editor/EditorViewFactories.hpp"
#include "KelvoCore/Model/EventIcon.hpp"

namespace kelvo {

class KPlainButton;

// Stands in for the preset-icon picker until it comes: the automatic entry, then every preset in
// rows of tiles. It marks what it is told and reports a tile's click as the chosen icon, none
// standing for the automatic entry.
class EditorIconPickerStandIn : public IconPickerView {
    Q_OBJECT

public:
    explicit EditorIconPickerStandIn(std::function<void(std::optional<EventIcon>)> select, QWidget* parent = nullptr);

    static constexpr int columns = 10;
    static constexpr qreal tileSide = 28;

    void present(std::optional<EventIcon> selection, EventIcon automaticIcon, bool automaticMarked) override;

    KPlainButton* automaticEntry() const { return automatic_; }
    KPlainButton* presetTile(EventIcon icon) const { return presets_[static_cast<std::size_t>(icon.index())]; }
    // Whether a tile is drawn as the current choice.
    static bool isMarked(const KPlainButton* tile);

private:
    static constexpr int spacing = 8;
    static constexpr int automaticSpacing = 8;
    static constexpr qreal automaticTitlePoints = 12;
    static constexpr int tileSpacing = 4;

    KPlainButton* automatic_;
    // In case order.
    std::vector<KPlainButton*> presets_;
};

// The picker factory's default.
IconPickerView* makeIconPickerStandIn(std::function<void(std::optional<EventIcon>)> select);

}  // namespace kelvo
