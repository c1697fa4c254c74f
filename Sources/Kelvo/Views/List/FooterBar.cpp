/*
 * Lays out the bar below the list: festivals, sorting, backup and trash on one side, the count on
 * the other. Clicks go straight to the model or the backup commands, which must both outlive the
 * bar. The model's changed signal leads to follow(), which updates the sort menu's visibility and
 * the trash title; the count comes separately through setCount().
 */
#include "Kelvo/Views/List/FooterBar.hpp"

#include <QHBoxLayout>

#include "Kelvo/Theme/Controls/KSymbolImage.hpp"
#include "Kelvo/Theme/Overlays/KActionMenu.hpp"
#include "Kelvo/Theme/Text/KText.hpp"
#include "Kelvo/Views/List/BackupCommands.hpp"
#include "Kelvo/Views/List/FooterModel.hpp"
#include "Kelvo/Views/List/ListTexts.hpp"

namespace kelvo {
namespace {

constexpr qreal fontPoints = 12;
constexpr int labelSpacing = 5;

// A plain button showing a symbol and a title in the bar's quiet look.
KPlainButton* labelledButton(const std::string& symbol, KText* title) {
    auto* button = new KPlainButton;
    auto* label = new QWidget;
    auto* row = new QHBoxLayout(label);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(labelSpacing);
    row->addWidget(new KSymbolImage(symbol, fontPoints, true, ThemeColorSlot::textSecondary));
    row->addWidget(title);
    button->setContent(label);
    // The title sits in a content widget, not in the button's own text, so the name for assistive
    // tools has to be given explicitly. It is copied once and does not follow later changes of the
    // title.
    button->setAccessibleName(title->text());
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

}  // namespace

FooterBar::FooterBar(FooterModel& model, BackupCommands& commands, int count, QWidget* parent)
    : QWidget(parent),
      model_(model),
      trashText_(new KText(model.trashTitle(), fontPoints, QFont::Normal, ThemeColorSlot::textSecondary)),
      count_(new KText(FooterModel::countText(count), countPoints, QFont::Normal, ThemeColorSlot::textSecondary)) {
    setObjectName(QStringLiteral("footerBar"));
    auto* festivalsTitle = new KText(QString::fromUtf8(ListTexts::festivalsButton), fontPoints, QFont::Normal,
                                     ThemeColorSlot::textSecondary);
    festivals_ = labelledButton("calendar.badge.checkmark", festivalsTitle);
    festivals_->setObjectName(QStringLiteral("festivalsButton"));
    connect(festivals_, &QAbstractButton::clicked, this, [&model] { model.showFestivals(); });

    FooterModel* footer = &model;
    sort_ = new KActionMenu(
        QString::fromUtf8(ListTexts::sortMenuTitle), "arrow.up.arrow.down",
        [footer](std::function<void()> close) {
            QList<KActionRow*> rows;
            // The items are asked for when the menu calls for its rows, so the checkmark reflects
            // the sort mode of that moment and not of the bar's construction.
            for (const SortMenuItem& item : footer->sortItems()) {
                // `mode` is copied because `item` is gone once the loop ends, while the row's
                // action runs later. The menu closes before the choice is applied, as choosing may
                // change the model that the bar follows.
                auto* row = new KActionRow(item.title, [close, footer, mode = item.mode] {
                    close();
                    footer->chooseSort(mode);
                });
                if (item.checked) row->setSystemImage("checkmark");
                rows.append(row);
            }
            return rows;
        },
        KActionMenu::TriggerLook{fontPoints, ThemeColorSlot::textSecondary});
    sort_->setObjectName(QStringLiteral("sortMenu"));

    BackupCommands* backups = &commands;
    backup_ = new KActionMenu(
        QString::fromUtf8(ListTexts::backupMenuTitle), "externaldrive",
        [backups](std::function<void()> close) {
            auto* exportRow = new KActionRow(QString::fromUtf8(ListTexts::exportBackupItem), [close, backups] {
                // Closing comes first because both backup actions start with a file dialog, and
                // the menu would otherwise stay open until that is answered.
                close();
                backups->exportBackup();
            });
            auto* importRow = new KActionRow(QString::fromUtf8(ListTexts::importBackupItem), [close, backups] {
                close();
                backups->importBackup();
            });
            return QList<KActionRow*>{exportRow, importRow};
        },
        KActionMenu::TriggerLook{fontPoints, ThemeColorSlot::textSecondary});
    backup_->setObjectName(QStringLiteral("backupMenu"));

    trash_ = labelledButton("trash", trashText_);
    trash_->setObjectName(QStringLiteral("trashButton"));
    connect(trash_, &QAbstractButton::clicked, this, [&model] { model.showTrash(); });
    count_->setObjectName(QStringLiteral("footerCount"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(horizontalMargin, verticalMargin, horizontalMargin, verticalMargin);
    layout->setSpacing(spacing);
    // The casts give the list one element type; the different pointer types could not be deduced
    // to a common one.
    for (QWidget* item : {static_cast<QWidget*>(festivals_), static_cast<QWidget*>(sort_), static_cast<QWidget*>(backup_),
                          static_cast<QWidget*>(trash_)})
        layout->addWidget(item, 0, Qt::AlignVCenter);
    // The stretch takes all spare width and so pushes the count to the far end.
    layout->addStretch(1);
    layout->addWidget(count_, 0, Qt::AlignVCenter);

    connect(&model, &FooterModel::changed, this, &FooterBar::follow);
    // The signal only tells of later changes, so the present state is applied once by hand.
    follow();
}

// The number of days is not part of what follow() reads, so the bar's owner has to pass each new
// count in.
void FooterBar::setCount(int count) { count_->setText(FooterModel::countText(count)); }

void FooterBar::follow() {
    sort_->setVisible(model_.showsSortMenu());
    trashText_->setText(model_.trashTitle());
    // Repeats the new title for assistive tools, since labelledButton() copied only the first one.
    // It has to come after the text is set.
    trash_->setAccessibleName(trashText_->text());
}

}  // namespace kelvo
