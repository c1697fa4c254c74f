#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <QWidget>

#include "Kelvo/Views/Editor/EditorTexts.hpp"

namespace kelvo {

class EditorModel;
class KLineEdit;
class KPillSelector;
class KText;
class KToggle;

// The reminder fold: the switch "开启提醒" and, while it is on, the time as typed with its error
// line, and how many days ahead the reminder comes. Turning the switch off hides the fields and
// keeps their values.
class ReminderFields : public QWidget {
    Q_OBJECT

public:
    explicit ReminderFields(EditorModel* model, QWidget* parent = nullptr);

    static constexpr std::array<std::int64_t, 4> advanceOptions{0, 1, 3, 7};
    static constexpr const char* timeError = EditorTexts::reminderTimeError;

    // "当天", else the days and " 天前".
    static std::string advanceLabel(std::int64_t days);
    // The time and advance fields show only while the reminder is on.
    static bool showsFields(const EditorModel& model);
    static bool showsTimeError(const EditorModel& model);

    KToggle* toggle() const { return toggle_; }
    KLineEdit* timeField() const { return timeField_; }
    KText* timeErrorText() const { return timeError_; }
    KPillSelector* advance() const { return advance_; }

private:
    static constexpr int spacing = 14;
    static constexpr int timeSpacing = 6;
    static constexpr int timePadding = 12;
    static constexpr qreal timePoints = 14;
    static constexpr qreal timeErrorPoints = 11;

    void refresh();

    EditorModel* model_;
    KToggle* toggle_;
    QWidget* fields_;
    KLineEdit* timeField_;
    KText* timeError_;
    KPillSelector* advance_;
};

}  // namespace kelvo
