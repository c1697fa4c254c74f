/*
 * Lets the user switch the reminder on, type its time and pick how many days ahead it comes. The
 * switch and the pills edit the draft, while the time goes to the model as raw text at each
 * keystroke, so half-typed input is kept and can be flagged as invalid. The model's changed signal
 * runs refresh, which brings all the controls in line with the model and hides the time and
 * advance fields while the reminder is off.
 */
#include "Kelvo/Views/Editor/ReminderFields.hpp"

#include <algorithm>

#include <QVBoxLayout>

#include "Kelvo/Theme/Controls/KField.hpp"
#include "Kelvo/Theme/Controls/KPillSelector.hpp"
#include "Kelvo/Theme/Controls/KToggle.hpp"
#include "Kelvo/Theme/Text/KLineEdit.hpp"
#include "Kelvo/Theme/Text/KText.hpp"
#include "Kelvo/Views/Editor/EditorModel.hpp"
#include "Kelvo/Views/Editor/EditorTextCard.hpp"
#include "Kelvo/Views/Editor/EditorWideField.hpp"

namespace kelvo {

ReminderFields::ReminderFields(EditorModel* model, QWidget* parent)
    : QWidget(parent),
      model_(model),
      toggle_(new KToggle(QString::fromUtf8(EditorTexts::reminderToggle))),
      fields_(new QWidget),
      timeField_(new KLineEdit),
      timeError_(new KText(QString::fromUtf8(timeError), timeErrorPoints, QFont::Normal, ThemeColorSlot::accentPast)),
      advance_(new KPillSelector) {
    setObjectName(QStringLiteral("reminderFields"));
    toggle_->setObjectName(QStringLiteral("reminderToggle"));
    // Only a user's click gets here; setChecked in refresh emits no clicked signal and so does not
    // edit the draft again.
    connect(toggle_, &QAbstractButton::clicked, this, [this](bool on) {
        model_->edit([on](EventDraft& draft) { draft.setReminderEnabled(on); });
    });

    timeField_->setObjectName(QStringLiteral("reminderTime"));
    timeField_->setFrame(false);
    timeField_->setPlaceholderText(QString::fromUtf8(EditorTexts::reminderTimeHint));
    timeField_->setAccessibleName(QString::fromUtf8(EditorTexts::reminderTimeAccessibleName));
    timeField_->setText(QString::fromStdString(model->timeText()));
    // textEdited reports typing but not setText, so when refresh writes the field the text is not
    // sent back to the model.
    connect(timeField_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_->setTimeText(text.toStdString()); });
    timeError_->setObjectName(QStringLiteral("reminderTimeError"));
    auto* time = new QWidget;
    auto* timeLayout = new QVBoxLayout(time);
    timeLayout->setContentsMargins(0, 0, 0, 0);
    timeLayout->setSpacing(timeSpacing);
    timeLayout->addWidget(new EditorTextCard(timeField_, timePadding, timePoints));
    timeLayout->addWidget(timeError_);

    advance_->setObjectName(QStringLiteral("reminderAdvance"));
    std::vector<QString> labels;
    // Labels are added in the order of advanceOptions, so a pill's index is also the index of its
    // number of days. The handler below and refresh both rely on this.
    for (const std::int64_t days : advanceOptions) labels.push_back(QString::fromStdString(advanceLabel(days)));
    advance_->setOptions(labels);
    connect(advance_, &KPillSelector::selectionWritten, this, [this](int index) {
        const std::int64_t days = advanceOptions[static_cast<std::size_t>(index)];
        model_->edit([days](EventDraft& draft) { draft.setReminderAdvanceDays(days); });
    });

    auto* fieldsLayout = new QVBoxLayout(fields_);
    fieldsLayout->setContentsMargins(0, 0, 0, 0);
    fieldsLayout->setSpacing(spacing);
    fieldsLayout->addWidget(editorWideField(QString::fromUtf8(EditorTexts::reminderTimeTitle), time));
    fieldsLayout->addWidget(new KField(QString::fromUtf8(EditorTexts::reminderAdvanceTitle), advance_));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->addWidget(toggle_);
    layout->addWidget(fields_);

    // Connected last, with refresh called right after, so that the controls are complete before
    // the first values arrive.
    connect(model_, &EditorModel::changed, this, [this] { refresh(); });
    refresh();
}

std::string ReminderFields::advanceLabel(std::int64_t days) { return EditorTexts::advanceLabel(days); }

bool ReminderFields::showsFields(const EditorModel& model) { return model.draft().reminderEnabled(); }

bool ReminderFields::showsTimeError(const EditorModel& model) { return !model.validTime(); }

void ReminderFields::refresh() {
    const EventDraft& draft = model_->draft();
    if (toggle_->isChecked() != draft.reminderEnabled()) toggle_->setChecked(draft.reminderEnabled());
    fields_->setVisible(showsFields(*model_));
    // The field is where the time is typed; it follows the model only when something else wrote it.
    const QString time = QString::fromStdString(model_->timeText());
    // The comparison protects typing: setText moves the cursor to the end, so writing back an
    // equal text after each keystroke would throw the cursor out of the middle of the time.
    if (timeField_->text() != time) timeField_->setText(time);
    // The error text sits inside fields_, so an invalid time shows no error while the reminder is
    // off.
    timeError_->setVisible(showsTimeError(*model_));
    // Turns the draft's days back into a pill index: a match on the third option gives 2. A number
    // of days that is not among the options selects no pill, and the draft keeps it until the user
    // picks one.
    const auto* option = std::find(advanceOptions.begin(), advanceOptions.end(), draft.reminderAdvanceDays());
    advance_->setSelection(option == advanceOptions.end() ? std::nullopt
                                                          : std::optional<int>(static_cast<int>(option - advanceOptions.begin())));
}

}  // namespace kelvo
