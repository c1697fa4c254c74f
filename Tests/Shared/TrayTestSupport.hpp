#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Kelvo/Services/MenuBar/MenuBarLabelModel.hpp"
#include "KelvoCore/Support/InternetDateTime.hpp"
#include "KelvoPlatform/Tray/StatusItem.hpp"
#include "NumberedID.hpp"

namespace kelvo::testing {

inline const Date trayNow = *parseInternetDateTime("2025-01-01T12:00:00Z");

// A one-time day `days` from trayNow's day, in UTC.
inline std::shared_ptr<Event> dayIn(int number, int days, std::string name = "日子") {
    auto day = std::make_shared<Event>(Date(0));
    day->setId(numberedID(number));
    day->setName(std::move(name));
    day->setTargetDate(parseInternetDateTime("2025-01-01T00:00:00Z")->addingTimeInterval(days * 86400.0));
    return day;
}

// What a label model reads, held in plain fields a test changes.
struct LabelWorld {
    std::vector<EventReference> days;
    bool fetchFails = false;
    std::optional<std::string> sortMode;
    std::optional<UUID> pinnedID;
    std::vector<std::string> thumbnailFiles;
    int fetches = 0;

    MenuBarLabelModel::Sources sources() {
        return {
            .activeEvents =
                [this] {
                    ++fetches;
                    if (fetchFails) throw std::runtime_error("store unavailable");
                    return days;
                },
            .now = [] { return trayNow; },
            .sortMode = [this] { return sortMode; },
            .timeZone = [] { return TimeZone::utc(); },
            .pinnedID = [this] { return pinnedID; },
            .thumbnail = [this](const std::string& file, double pointSize, double) -> std::optional<QImage> {
                for (const auto& present : thumbnailFiles) {
                    if (present != file) continue;
                    QImage image(int(pointSize * 2) + 1, int(pointSize * 2) + 1, QImage::Format_ARGB32_Premultiplied);
                    image.fill(Qt::red);
                    return image;
                }
                return std::nullopt;
            },
        };
    }
};

// A tray item that keeps every look it is given.
class RecordingStatusItem : public StatusItem {
public:
    explicit RecordingStatusItem(bool available = true) : available_(available) {}
    bool isAvailable() const override { return available_; }
    void setLook(const StatusItemLook& look) override { looks.push_back(look); }
    void click(QPoint at = {}) { emit activated(at); }

    std::vector<StatusItemLook> looks;

private:
    bool available_;
};

}  // namespace kelvo::testing

namespace kelvo::testing {

// A one-time day `ahead` days from trayNow's day whose progress span began `back` days before it:
// its progress is back / (back + ahead).
inline std::shared_ptr<Event> spanDay(int number, std::string name, int back, int ahead, DisplayStyle style) {
    auto day = dayIn(number, ahead, std::move(name));
    day->setStartDate(parseInternetDateTime("2025-01-01T00:00:00Z")->addingTimeInterval(-back * 86400.0));
    day->setDisplayStyle(style);
    return day;
}

// The label state of the days, as the model computes it.
inline MenuBarLabelModel::State stateOf(std::vector<EventReference> days) {
    LabelWorld world;
    world.days = std::move(days);
    MenuBarLabelModel model(world.sources());
    model.refresh();
    return model.state();
}

}  // namespace kelvo::testing
