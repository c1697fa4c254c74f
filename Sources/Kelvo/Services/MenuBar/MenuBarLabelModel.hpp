#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <QObject>

#include "Kelvo/Services/MenuBar/StatusItemImage.hpp"
#include "KelvoCore/Dates/CalendarKind.hpp"
#include "KelvoCore/Engine/StatusItemPresentation.hpp"
#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Model/EventIcon.hpp"
#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/Support/UUID.hpp"

namespace kelvo {

// What the tray item shows: the featured day, its countdown and icon, and how many days fall on
// today, as one value recomputed by `refresh()`. It keeps no timers: the clock, the data-changed
// signal and the tray item's controller ask it to refresh. Main thread only.
class MenuBarLabelModel : public QObject {
    Q_OBJECT

public:
    static constexpr double iconPointSize = 12.8;
    static constexpr double thumbnailCornerRadius = 3.2;

    struct State {
        std::optional<StatusItemPresentation> presentation;
        std::optional<std::string> iconFile;
        std::optional<std::string> name;
        std::optional<EventIcon> presetIcon;
        CalendarKind calendarKind = CalendarKind::solar;
        int todayCount = 0;

        bool operator==(const State&) const = default;
    };

    // What a refresh reads; the application's are the store, the clock, the settings and the pin.
    struct Sources {
        // The days not in the trash, one per id; may throw.
        std::function<std::vector<EventReference>()> activeEvents;
        std::function<Date()> now;
        // The setting sortMode.
        std::function<std::optional<std::string>()> sortMode;
        std::function<TimeZone()> timeZone;
        std::function<std::optional<UUID>()> pinnedID;
        // A custom icon file's rounded thumbnail; none when the file is missing or unreadable.
        std::function<std::optional<QImage>(const std::string& fileName, double pointSize, double cornerRadius)>
            thumbnail;

        static Sources application();
    };

    explicit MenuBarLabelModel(Sources sources, QObject* parent = nullptr);

    static MenuBarLabelModel& shared();

    const State& state() const { return state_; }
    // Never throws; announces only a real change.
    void refresh();
    // The image beside the item's text: the custom icon's thumbnail as it is, else the day's glyph as
    // a 12.8-point template; none when nothing is featured or the glyph is missing.
    std::optional<StatusItemImage> eventIcon() const;

signals:
    void stateChanged();

private:
    State computeState() const;

    Sources sources_;
    State state_;
};

}  // namespace kelvo
