/*
 * Lays out three menus that edit one yearly weekday rule, each bound to a single number of it. A
 * menu reads its number from the model's draft and writes a choice back through the model's edit,
 * so the draft is the one state the three share. The options and labels come from
 * WeekdayFieldRules. The widget itself only builds and arranges its parts.
 */
#include "Kelvo/Views/Editor/WeekdayFields.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Kelvo/Theme/Controls/KMenuField.hpp"
#include "Kelvo/Theme/Text/KParagraph.hpp"
#include "Kelvo/Views/Editor/EditorBinding.hpp"
#include "Kelvo/Views/Editor/EditorTexts.hpp"
#include "Kelvo/Views/Editor/WeekdayFieldRules.hpp"

namespace kelvo {
namespace {

using RuleMember = std::int64_t YearlyWeekdayRule::*;

// A menu over one member of the draft's rule; the others stay as they are.
KMenuFieldBase* ruleMenu(EditorModel* model, RuleMember member, std::vector<std::int64_t> options,
                         std::string (*label)(std::int64_t), const QString& name) {
    // The member pointer tells both halves of the binding which number to use, so one function
    // serves month, ordinal and weekday. The model is captured as a plain pointer and has to
    // outlive the menu's use of it.
    auto* menu = new KMenuField<std::int64_t>(
        std::move(options), [label](const std::int64_t& value) { return QString::fromStdString(label(value)); },
        modelBinding<std::int64_t>(model, [model, member] { return model->draft().weekdayRule().*member; },
                                   [model, member](const std::int64_t& value) {
                                       model->edit([member, value](EventDraft& draft) {
                                           // The rule is read afresh from the draft being edited,
                                           // changed in one place and set back whole. With month
                                           // 11, ordinal 4 and weekday 5, choosing month 5 leaves
                                           // 4 and 5 alone.
                                           YearlyWeekdayRule rule = draft.weekdayRule();
                                           rule.*member = value;
                                           draft.setWeekdayRule(rule);
                                       });
                                   }));
    menu->setAccessibleName(name);
    return menu;
}

}  // namespace

WeekdayFields::WeekdayFields(EditorModel* model, QWidget* parent)
    : QWidget(parent),
      month_(ruleMenu(model, &YearlyWeekdayRule::month, WeekdayFieldRules::months(), &WeekdayFieldRules::monthLabel,
                      editorText(EditorTexts::weekdayMonthMenuName))),
      ordinal_(ruleMenu(model, &YearlyWeekdayRule::ordinal, WeekdayFieldRules::ordinals(),
                        &WeekdayFieldRules::ordinalLabel, editorText(EditorTexts::weekdayOrdinalMenuName))),
      weekday_(ruleMenu(model, &YearlyWeekdayRule::weekday, WeekdayFieldRules::weekdays(),
                        &WeekdayFieldRules::weekdayLabel, editorText(EditorTexts::weekdayMenuName))) {
    setObjectName(QStringLiteral("weekdayFieldGroup"));
    month_->setObjectName(QStringLiteral("weekdayMonthMenu"));
    ordinal_->setObjectName(QStringLiteral("weekdayOrdinalMenu"));
    weekday_->setObjectName(QStringLiteral("weekdayMenu"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    // The row and the menus are made without a parent; adding them to a layout gives them one, so
    // Qt deletes them with this widget.
    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(menuSpacing);
    // Equal stretch factors share the row's width evenly between the two menus.
    rowLayout->addWidget(month_, 1, Qt::AlignVCenter);
    rowLayout->addWidget(ordinal_, 1, Qt::AlignVCenter);
    layout->addWidget(row);
    layout->addWidget(weekday_);
    auto* note =
        new KParagraph(editorText(WeekdayFieldRules::note), notePoints, QFont::Normal, ThemeColorSlot::textSecondary);
    note->setObjectName(QStringLiteral("weekdayNote"));
    layout->addWidget(note);
}

}  // namespace kelvo
