#pragma once

#include <QWidget>

namespace kelvo {

class BackupCommands;
class FooterModel;
class KActionMenu;
class KPlainButton;
class KText;

// The bar under the list and the calendar: festival library, sort menu (not under the calendar),
// backup menu, trash and the number of days shown.
class FooterBar : public QWidget {
    Q_OBJECT

public:
    FooterBar(FooterModel& model, BackupCommands& commands, int count, QWidget* parent = nullptr);

    KPlainButton* festivalsButton() const { return festivals_; }
    KActionMenu* sortMenu() const { return sort_; }
    KActionMenu* backupMenu() const { return backup_; }
    KPlainButton* trashButton() const { return trash_; }
    KText* trashText() const { return trashText_; }
    KText* countText() const { return count_; }

    void setCount(int count);

private:
    static constexpr qreal countPoints = 11;
    static constexpr int horizontalMargin = 30;
    static constexpr int verticalMargin = 18;
    static constexpr int spacing = 15;

    void follow();

    FooterModel& model_;
    KPlainButton* festivals_;
    KActionMenu* sort_;
    KActionMenu* backup_;
    KPlainButton* trash_;
    KText* trashText_;
    KText* count_;
};

}  // namespace kelvo
