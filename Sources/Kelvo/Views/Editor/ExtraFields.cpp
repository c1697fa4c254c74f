/*
 * Lays out the icon picker, the custom image row and the note, and keeps them in step with the
 * EditorModel both ways. Picked icons and typed text are written to the model, and its changed
 * signal leads to refresh, which shows the model's state again. As the note is both written from
 * and read into the draft, each direction compares the texts first, which stops the two from
 * triggering each other.
 */
#include "Kelvo/Views/Editor/ExtraFields.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Kelvo/Theme/Containers/OverlayScrollStyle.hpp"
#include "Kelvo/Theme/Controls/KButton.hpp"
#include "Kelvo/Theme/Controls/KField.hpp"
#include "Kelvo/Theme/Text/KPlainTextEdit.hpp"
#include "Kelvo/Theme/Text/KText.hpp"
#include "Kelvo/Views/Editor/EditorIconChoice.hpp"
#include "Kelvo/Views/Editor/EditorIconPreview.hpp"
#include "Kelvo/Views/Editor/EditorImagePicker.hpp"
#include "Kelvo/Views/Editor/EditorModel.hpp"
#include "Kelvo/Views/Editor/EditorTextCard.hpp"
#include "Kelvo/Views/Editor/EditorTexts.hpp"
#include "Kelvo/Views/Editor/EditorWideField.hpp"
#include "Kelvo/Views/Editor/EventIconPicker.hpp"

namespace kelvo {

// An empty factory falls back to makeEventIconPicker. The callback captures the model pointer
// itself, so the model has to outlive the picker. Widgets created here without a parent get one
// when they are placed in the layouts below.
ExtraFields::ExtraFields(EditorModel* model, FileDialogs& dialogs, IconPickerFactory iconPicker, QWidget* parent)
    : QWidget(parent),
      model_(model),
      imagePicker_(new EditorImagePicker(model, dialogs, this)),
      picker_((iconPicker ? iconPicker : makeEventIconPicker)([model](std::optional<EventIcon> icon) { model->chooseIcon(icon); })),
      preview_(new EditorIconPreview(model, previewSide)),
      choiceTitle_(new KText(QString(), choiceTitlePoints, QFont::Medium, ThemeColorSlot::textPrimary)),
      chooseImage_(new KGhostButton(QString::fromUtf8(EditorTexts::chooseImageButton))),
      note_(new KPlainTextEdit) {
    setObjectName(QStringLiteral("extraFields"));
    preview_->setObjectName(QStringLiteral("iconPreview"));
    choiceTitle_->setObjectName(QStringLiteral("iconChoiceTitle"));
    chooseImage_->setObjectName(QStringLiteral("chooseImageButton"));
    chooseImage_->setAccessibleName(chooseImage_->text());
    connect(chooseImage_, &QAbstractButton::clicked, imagePicker_, &EditorImagePicker::pickImage);

    auto* texts = new QWidget;
    auto* textsLayout = new QVBoxLayout(texts);
    textsLayout->setContentsMargins(0, 0, 0, 0);
    textsLayout->setSpacing(textsSpacing);
    textsLayout->addWidget(choiceTitle_);
    textsLayout->addWidget(new KText(QString::fromUtf8(EditorTexts::customImageHint), hintPoints, QFont::Normal,
                                     ThemeColorSlot::textSecondary));
    auto* imageRow = new QWidget;
    auto* imageLayout = new QHBoxLayout(imageRow);
    imageLayout->setContentsMargins(0, 0, 0, 0);
    imageLayout->setSpacing(imageRowSpacing);
    imageLayout->addWidget(preview_, 0, Qt::AlignVCenter);
    imageLayout->addWidget(texts, 1, Qt::AlignVCenter);
    imageLayout->addWidget(chooseImage_, 0, Qt::AlignVCenter);

    note_->setObjectName(QStringLiteral("noteField"));
    note_->setAccessibleName(QString::fromUtf8(EditorTexts::noteTitle));
    // Tab moves the focus on instead of being typed into the note, so the keyboard can leave the
    // field.
    note_->setTabChangesFocus(true);
    note_->document()->setDocumentMargin(0);
    // The note wraps its lines, so it only ever scrolls down, with the kit's thin scroller.
    OverlayScrollStyle::apply(note_);
    // The text is set before textChanged is connected, so filling the field does not write to the
    // draft.
    note_->setPlainText(QString::fromStdString(model->draft().note()));
    connect(note_, &QPlainTextEdit::textChanged, this, [this] {
        const std::string note = note_->toPlainText().toStdString();
        // The setPlainText in refresh also emits textChanged. The text then equals the draft's
        // note, so no second edit is made and the round trip ends here.
        if (note != model_->draft().note()) model_->edit([&note](EventDraft& draft) { draft.setNote(note); });
    });
    auto* noteCard = new EditorTextCard(note_, notePadding, notePoints);
    noteCard->setFixedHeight(noteHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->addWidget(editorWideField(QString::fromUtf8(EditorTexts::presetIconsTitle), picker_));
    layout->addWidget(imageRow);
    layout->addWidget(editorWideField(QString::fromUtf8(EditorTexts::noteTitle), noteCard));

    connect(model_, &EditorModel::changed, this, [this] { refresh(); });
    // The signal only covers later changes, so the first state is shown by a direct call.
    refresh();
}

void ExtraFields::refresh() {
    picker_->present(EditorIconChoice::pickerSelection(*model_), EditorIconChoice::automaticIcon(model_->draft()),
                     EditorIconChoice::automaticMarked(*model_));
    const QString title = QString::fromStdString(EditorIconChoice::title(*model_));
    choiceTitle_->setText(title);
    // The field is where the note is typed; it follows the draft only when something else wrote it.
    const QString note = QString::fromStdString(model_->draft().note());
    // setPlainText resets the cursor and the undo history, so calling it after each keystroke
    // would disrupt typing. For a typed "a" the draft already holds "a" and the field is left
    // alone.
    if (note_->toPlainText() != note) note_->setPlainText(note);
}

// The cast yields null when the factory supplied another kind of IconPickerView, so callers have
// to check the result.
EventIconPicker* ExtraFields::picker() const { return qobject_cast<EventIconPicker*>(picker_); }

}  // namespace kelvo
