#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <QWidget>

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
    static constexpr const char* timeError = "请输入 00:00–23:59 的时间";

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
    void refresh();

    EditorModel* model_;
    KToggle* toggle_;
    QWidget* fields_;
    KLineEdit* timeField_;
    KText* timeError_;
    KPillSelector* advance_;
};

}  // namespace kelvo
