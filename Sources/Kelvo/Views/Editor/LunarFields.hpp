#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "Kelvo/Views/Editor/EditorModel.hpp"

class QVBoxLayout;

namespace kelvo {

class KField;
class KLineEdit;
class KMenuFieldBase;
class KToggle;
class LunarMonthCell;

// The lunar date of the draft: the year its lunar year begins in (a one-off day only), the month
// grid, the day menu, the leap switch and the notes that say why a date cannot be used. Every
// control writes the draft; what is shown follows the model.
class LunarFields : public QWidget {
    Q_OBJECT

public:
    explicit LunarFields(EditorModel* model, QWidget* parent = nullptr);

    static constexpr int gridColumns = 6;
    static constexpr int gridSpacing = 4;

    KField* yearField() const { return yearField_; }
    KLineEdit* yearEdit() const { return yearEdit_; }
    const std::vector<LunarMonthCell*>& monthCells() const { return monthCells_; }
    KMenuFieldBase* dayMenu() const { return dayMenu_; }
    // The day menu's choices as it names them.
    QStringList dayNames() const;
    KToggle* leapSwitch() const { return leapSwitch_; }
    // The notes shown, in order.
    QStringList notes() const;

private:
    static constexpr int spacing = 14;
    static constexpr int yearRowSpacing = 10;
    static constexpr qreal yearUnitPoints = 12;
    static constexpr int dateSpacing = 10;
    static constexpr int noteSpacing = 6;
    static constexpr qreal notePoints = 11;

    void refresh();
    // Reads the typed year into the draft, or shows the draft's year again.
    void commitYear();
    void rebuildDayMenu(const std::vector<std::int64_t>& days);
    void showNotes(const std::vector<std::string_view>& notes);

    // The year is read when its field loses focus, which may come as the dialog and its model go.
    QPointer<EditorModel> model_;
    KField* yearField_ = nullptr;
    KLineEdit* yearEdit_ = nullptr;
    std::vector<LunarMonthCell*> monthCells_;
    QVBoxLayout* dayMenuHost_ = nullptr;
    KMenuFieldBase* dayMenu_ = nullptr;
    std::vector<std::int64_t> dayOptions_;
    KToggle* leapSwitch_ = nullptr;
    QVBoxLayout* notesLayout_ = nullptr;
    QWidget* notesHost_ = nullptr;
    std::vector<std::string_view> shownNotes_;
};

}  // namespace kelvo
