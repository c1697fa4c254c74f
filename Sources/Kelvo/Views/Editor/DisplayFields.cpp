/*
 * Builds the editor's controls for display unit, style and progress start, and keeps them in step
 * with the draft. Each control writes to the EditorModel, and the model's changed signal calls
 * refresh(), which reads the state back into the unit pills and the start controls. The style menu
 * reads and writes through its own binding instead. The lambdas hold the model as a plain pointer,
 * so it has to outlive these fields.
 */
#include "Kelvo/Views/Editor/DisplayFields.hpp"

#include <QVBoxLayout>

#include "Kelvo/Theme/Controls/KField.hpp"
#include "Kelvo/Theme/Controls/KMenuField.hpp"
#include "Kelvo/Theme/Controls/KPillSelector.hpp"
#include "Kelvo/Theme/Controls/KToggle.hpp"
#include "Kelvo/Theme/Days/KDateField.hpp"
#include "Kelvo/Theme/Text/KText.hpp"
#include "Kelvo/Views/Editor/DisplayFieldRules.hpp"
#include "Kelvo/Views/Editor/EditorBinding.hpp"

namespace kelvo {
namespace {

// `index` must be a valid position in allCases(); a negative one would turn into a huge number in
// the cast.
DisplayUnit unitAt(int index) { return DisplayUnit::allCases()[static_cast<std::size_t>(index)]; }

}  // namespace

DisplayFields::DisplayFields(EditorModel* model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("displayFields"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);

    units_ = new KPillSelector;
    units_->setObjectName(QStringLiteral("displayUnit"));
    units_->setAccessibleName(editorText(DisplayFieldRules::unitTitle));
    // Names are added in the order of allCases(), which is what lets unitAt() turn a pill's index
    // back into its unit.
    std::vector<QString> unitNames;
    for (DisplayUnit unit : DisplayUnit::allCases()) unitNames.push_back(editorText(unit.displayName()));
    units_->setOptions(unitNames, [model](int index) { return DisplayFieldRules::unitEnabled(*model, unitAt(index)); });
    connect(units_, &KPillSelector::selectionWritten, this,
            [model](int index) { model->edit([index](EventDraft& draft) { draft.setDisplayUnit(unitAt(index)); }); });
    layout->addWidget(new KField(editorText(DisplayFieldRules::unitTitle), units_));

    std::vector<DisplayStyle> styles;
    for (DisplayStyle style : DisplayStyle::allCases()) styles.push_back(style);
    auto* style = new KMenuField<DisplayStyle>(
        styles, [](const DisplayStyle& value) { return editorText(value.displayName()); },
        modelBinding<DisplayStyle>(model, [model] { return model->draft().displayStyle(); },
                                   [model](const DisplayStyle& value) {
                                       model->edit([value](EventDraft& draft) { draft.setDisplayStyle(value); });
                                   }));
    style->setObjectName(QStringLiteral("displayStyle"));
    style->setAccessibleName(editorText(DisplayFieldRules::styleTitle));
    // The menu is a template, so its typed pointer is needed for the setup above, and style_ keeps
    // it for the layout calls below.
    style_ = style;
    auto* styleField = new KField(editorText(DisplayFieldRules::styleTitle), style_);
    // An empty alignment lets the menu fill the width its field gives it.
    styleField->layout()->setAlignment(style_, Qt::Alignment());
    layout->addWidget(styleField);

    // Toggle, date and note share one container, so a style without a start hides them all with a
    // single call.
    start_ = new QWidget;
    auto* startLayout = new QVBoxLayout(start_);
    startLayout->setContentsMargins(0, 0, 0, 0);
    startLayout->setSpacing(startSpacing);
    startToggle_ = new KToggle(editorText(DisplayFieldRules::startToggle));
    startToggle_->setObjectName(QStringLiteral("startToggle"));
    // Listens to clicked and not toggled: setChecked() in refresh() emits only toggled, so reading
    // the model's state does not write it back.
    connect(startToggle_, &QAbstractButton::clicked, this, [model](bool on) { model->setHasStart(on); });
    startLayout->addWidget(startToggle_, 0, Qt::AlignLeft);
    startField_ = new KDateField(modelBinding<Date>(model, [model] { return model->start(); },
                                                    [model](const Date& date) { model->setStart(date); }),
                                 editorText(DisplayFieldRules::startField));
    startField_->setObjectName(QStringLiteral("startField"));
    startLayout->addWidget(startField_);
    // Starts empty; refresh() chooses the text, as it depends on the repetition.
    startNote_ = new KText(QString(), startNotePoints, QFont::Normal, ThemeColorSlot::textSecondary);
    startNote_->setObjectName(QStringLiteral("startNote"));
    startLayout->addWidget(startNote_);
    layout->addWidget(start_);

    connect(model_, &EditorModel::changed, this, [this] { refresh(); });
    // The signal reports only later changes, so the first state is read here, once every widget
    // exists.
    refresh();
}

void DisplayFields::refresh() {
    const EventDraft& draft = model_->draft();
    // Setting the selection asks every pill again whether the repetition allows it.
    units_->setSelection(draft.displayUnit().index());
    start_->setVisible(DisplayFieldRules::showsStart(*model_));
    startToggle_->setChecked(model_->hasStart());
    // Only the date field depends on the toggle. The note stays visible with the container, even
    // while no custom start is set.
    startField_->setVisible(model_->hasStart());
    startNote_->setText(editorText(DisplayFieldRules::startNote(*model_)));
}

}  // namespace kelvo
