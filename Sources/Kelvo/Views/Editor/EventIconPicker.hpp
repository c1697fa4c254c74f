#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "Kelvo/Views/Editor/EditorViewFactories.hpp"
#include "Kelvo/Views/Editor/IconPickerModel.hpp"
#include "KelvoCore/Model/EventIcon.hpp"

class QGridLayout;

namespace kelvo {

class KPillSelector;
class KPlainButton;

// The preset-icon picker: the automatic entry, the group pills, and the grid of the group's icons
// in rows of four. Tiles and the entry are checkable buttons, checked while they are the choice.
class EventIconPicker : public IconPickerView {
    Q_OBJECT

public:
    explicit EventIconPicker(std::function<void(std::optional<EventIcon>)> select, QWidget* parent = nullptr);

    static constexpr int spacing = 12;
    static constexpr int gridSpacing = 8;

    void present(std::optional<EventIcon> selection, EventIcon automaticIcon, bool automaticMarked) override;

    const IconPickerModel& model() const { return model_; }
    KPlainButton* automaticEntry() const { return automatic_; }
    KPillSelector* groupPills() const { return pills_; }
    // The tile of any preset; only those of the current group are in the grid.
    KPlainButton* tile(EventIcon icon) const;
    // The tiles in the grid, in their order.
    std::vector<KPlainButton*> shownTiles() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void placeTiles();

    IconPickerModel model_;
    KPlainButton* automatic_;
    KPillSelector* pills_;
    QGridLayout* grid_;
    // In case order, one per preset.
    std::vector<KPlainButton*> tiles_;
    std::optional<EventIcon::Group> placedGroup_;
};

// The picker factory's default.
IconPickerView* makeEventIconPicker(std::function<void(std::optional<EventIcon>)> select);

}  // namespace kelvo
