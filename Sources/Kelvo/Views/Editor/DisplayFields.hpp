#pragma once

#include <QWidget>

namespace kelvo {

class EditorModel;
class KDateField;
class KMenuFieldBase;
class KPillSelector;
class KText;
class KToggle;

// How the draft's countdown is shown: the unit, the style and, for the progress styles, where the
// first cycle starts. Every control writes the model; what is shown follows it.
class DisplayFields : public QWidget {
    Q_OBJECT

public:
    explicit DisplayFields(EditorModel* model, QWidget* parent = nullptr);

    KPillSelector* unitSelector() const { return units_; }
    KMenuFieldBase* styleMenu() const { return style_; }
    // The start controls: hidden together for the text style.
    QWidget* startControls() const { return start_; }
    KToggle* startToggle() const { return startToggle_; }
    KDateField* startField() const { return startField_; }
    KText* startNote() const { return startNote_; }

private:
    static constexpr int spacing = 14;
    static constexpr int startSpacing = 10;
    static constexpr qreal startNotePoints = 11;

    void refresh();

    EditorModel* model_;
    KPillSelector* units_ = nullptr;
    KMenuFieldBase* style_ = nullptr;
    QWidget* start_ = nullptr;
    KToggle* startToggle_ = nullptr;
    KDateField* startField_ = nullptr;
    KText* startNote_ = nullptr;
};

}  // namespace kelvo
