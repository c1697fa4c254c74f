#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QObject>
#include <QString>

#include "KelvoCore/Model/EventIcon.hpp"

namespace kelvo {

// One preset tile of the grid, at its place in rows of four.
struct IconPickerTile {
    EventIcon icon;
    QString title;
    QString accessibleName;
    bool marked = false;
    int row = 0;
    int column = 0;

    bool operator==(const IconPickerTile&) const = default;
};

// The entry that hands the choice back to the automatic icon.
struct IconPickerAutomaticEntry {
    EventIcon icon;
    QString title;
    QString caption;
    bool marked = false;

    bool operator==(const IconPickerAutomaticEntry&) const = default;
};

// The preset-icon picker: which group the grid shows, its tiles and marks, and the automatic entry.
// It shows the caller's choice and reports each press through `select`, none for the automatic
// entry; it never changes the choice itself. Announces `changed` when anything shown changes.
class IconPickerModel : public QObject {
    Q_OBJECT

public:
    using Select = std::function<void(std::optional<EventIcon>)>;

    explicit IconPickerModel(Select select, QObject* parent = nullptr);

    static constexpr int columns = 4;

    // The pills, in their order.
    static std::vector<EventIcon::Group> groups();
    static std::vector<QString> groupTitles();
    // The first group, in pill order, that holds the icon.
    static std::optional<EventIcon::Group> groupHolding(EventIcon icon);

    // The caller's values, shown until the next call.
    void present(std::optional<EventIcon> selection, EventIcon automaticIcon, bool automaticMarked);
    // The first show moves the grid to the group of the selection; later shows keep the group.
    void appear();
    // A pill's press: only the grid follows.
    void chooseGroup(EventIcon::Group group);

    EventIcon::Group group() const { return group_; }
    int groupIndex() const { return group_.index(); }
    std::vector<IconPickerTile> tiles() const;
    IconPickerAutomaticEntry automaticEntry() const;

    void pressTile(EventIcon icon) const;
    void pressAutomatic() const;

signals:
    void changed();

private:
    Select select_;
    std::optional<EventIcon> selection_;
    EventIcon automaticIcon_ = EventIcon::calendar;
    bool automaticMarked_ = false;
    EventIcon::Group group_ = EventIcon::Group::common;
    bool appeared_ = false;
};

}  // namespace kelvo
