#pragma once

#include <QWidget>

#include "Kelvo/Views/Editor/EditorViewFactories.hpp"

namespace kelvo {

class EditorIconPreview;
class EventIconPicker;
class EditorImagePicker;
class EditorModel;
class FileDialogs;
class KButton;
class KPlainTextEdit;
class KText;

// The icon-and-note fold: the preset icons with the automatic entry, the custom image row (the icon
// as it will be saved, its choice, "选择图片") and the note. Return in the note starts a new line.
class ExtraFields : public QWidget {
    Q_OBJECT

public:
    // `iconPicker`: none for the preset-icon picker, `EventIconPicker`.
    ExtraFields(EditorModel* model, FileDialogs& dialogs, IconPickerFactory iconPicker = {}, QWidget* parent = nullptr);

    static constexpr qreal previewSide = 40;
    static constexpr int noteHeight = 85;

    IconPickerView* iconPicker() const { return picker_; }
    // The preset-icon picker, unless the factory made another.
    EventIconPicker* picker() const;
    EditorIconPreview* preview() const { return preview_; }
    KText* choiceTitle() const { return choiceTitle_; }
    KButton* chooseImageButton() const { return chooseImage_; }
    EditorImagePicker* imagePicker() const { return imagePicker_; }
    KPlainTextEdit* noteField() const { return note_; }

private:
    static constexpr int spacing = 14;
    static constexpr int imageRowSpacing = 12;
    static constexpr int textsSpacing = 3;
    static constexpr qreal choiceTitlePoints = 12;
    static constexpr qreal hintPoints = 10;
    static constexpr int notePadding = 8;
    static constexpr qreal notePoints = 13;

    void refresh();

    EditorModel* model_;
    EditorImagePicker* imagePicker_;
    IconPickerView* picker_;
    EditorIconPreview* preview_;
    KText* choiceTitle_;
    KButton* chooseImage_;
    KPlainTextEdit* note_;
};

}  // namespace kelvo
