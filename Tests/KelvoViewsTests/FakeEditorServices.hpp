/*
 * Stands in for the services behind the editor, with stored days kept as rows in memory. A test
 * prepares the state through the public fields, lets the editor call the overrides, and then reads
 * what was recorded in saves, questions and existingDaysReads. Saving records the draft without
 * changing the rows. Changes from outside are played by daysChanged() and moveZone(), which go
 * through the clock.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QApplication>

#include "Kelvo/Services/Shell/AppClock.hpp"
#include "Kelvo/Views/Editor/EditorServices.hpp"
#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Model/EventValidationError.hpp"
#include "KelvoCore/Support/InternetDateTime.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRowMapping.hpp"
#include "KelvoPlatform/SystemEvents/SystemEvents.hpp"
#include "KelvoPlatform/UserDefaults.hpp"

namespace kelvo::testing {

// The text must be a valid date and time, as the result is used without a check.
inline Date instant(std::string_view text) { return *parseInternetDateTime(text); }

inline TimeZone shanghai() { return *TimeZone::named("Asia/Shanghai"); }

inline void settle() {
    // Several passes, so that events posted while one pass runs are handled too.
    for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();
}

// The editor's world in memory: days as rows, a clock on fake events, and a permission question
// that waits until the test answers it.
class FakeEditorServices : public EditorServices {
public:
    // The default instant is noon on 15 January 2025 in Shanghai, eight hours ahead of UTC.
    explicit FakeEditorServices(Date now = instant("2025-01-15T04:00:00Z"), TimeZone zone = shanghai())
        : zone_(zone), clock_(now, zone, defaults_, events_) {}

    AppClock& clock() override { return clock_; }
    TimeZone timeZone() const override { return zone_; }
    // Stays Shanghai whatever zone is set, so a test can make the two zones differ.
    TimeZone systemTimeZone() const override { return shanghai(); }

    std::shared_ptr<ModelObject> event(const UUID& eventID) override {
        for (const auto& row : rows) {
            if (row->get(EventEntity::id) == eventID) return row;
        }
        return nullptr;
    }
    std::shared_ptr<const ExistingNames> existingNames() override {
        // Counts the reads, so a test can tell whether the names were fetched again.
        ++existingDaysReads;
        std::vector<ExistingDay> days;
        for (const auto& row : rows) days.push_back({row->get(EventEntity::id), row->get(EventEntity::name)});
        return std::make_shared<const ExistingNames>(days);
    }
    bool isPinned(const UUID& eventID) const override { return pinned.contains(eventID); }
    void requireSupportedHistory(const UUID&) override {
        if (historyRefusal) throw EventValidationError(*historyRefusal);
    }
    void save(const EventDraft& draft, const std::shared_ptr<ModelObject>& event,
              const std::optional<QImage>& image) override {
        // Both refusals come before the record, so a failed save leaves saves as it was and does
        // not run afterSave.
        if (saveFailure) throw EventValidationError(*saveFailure);
        if (event && gone.contains(event.get())) {
            throw EventValidationError("这个日子已在其他窗口或设备上更新。草稿仍保留，请核对最新版本后重新编辑。");
        }
        saves.push_back({draft, event, image});
        if (afterSave) afterSave();
    }
    void requestAuthorization(std::function<void(bool)> answer) override { questions.push_back(std::move(answer)); }

    // A stored day outside the trash.
    std::shared_ptr<ModelObject> addDay(const std::string& name, Date date = instant("2025-03-01T16:00:00Z")) {
        // The default target, 16:00 UTC on 1 March, is midnight on 2 March in Shanghai.
        Event day(instant("2025-01-01T00:00:00Z"));
        day.setName(name);
        day.setTargetDate(date);
        auto row = ModelObject::make(EventEntity::description());
        EventRowMapping::write(day, *row, ImageBytes::included);
        rows.push_back(row);
        return row;
    }
    // Answers the oldest open question.
    void answer(bool granted) {
        auto next = questions.front();
        // Removed before it is called, so a question asked from within the answer joins the queue
        // undisturbed. At least one question must be open.
        questions.erase(questions.begin());
        next(granted);
    }
    // The application's days changed somewhere else (a save, a sync, the trash).
    void daysChanged() { emit clock_.dataDidChange(); }
    void moveZone(TimeZone zone) {
        // Set before the clock moves, so that listeners asking for timeZone() during the change
        // get the new zone.
        zone_ = zone;
        clock_.advance(clock_.now(), zone, true);
    }

    struct Save {
        EventDraft draft;
        std::shared_ptr<ModelObject> event;
        std::optional<QImage> image;
    };

    std::vector<std::shared_ptr<ModelObject>> rows;
    std::set<UUID> pinned;
    // Rows that count as changed elsewhere. The addresses are only compared, never followed.
    std::set<const ModelObject*> gone;
    std::optional<std::string> historyRefusal;
    std::optional<std::string> saveFailure;
    std::vector<Save> saves;
    // What a stored save sets off, as the store owner's data change does.
    std::function<void()> afterSave;
    std::vector<std::function<void(bool)>> questions;
    int existingDaysReads = 0;

private:
    // Members are built in this order, and the clock comes last because its constructor takes the
    // zone, the defaults and the events.
    TimeZone zone_;
    UserDefaults defaults_;
    SystemEvents events_;
    AppClock clock_;
};

}  // namespace kelvo::testing
