#pragma once

#include <cstddef>
#include <vector>

#include <QWidget>

#include "Kelvo/Theme/Environment/KAccessible.hpp"

#include "Kelvo/Theme/Days/KIconTile.hpp"
#include "Kelvo/Views/Festivals/FestivalLibraryModel.hpp"

namespace kelvo {

class KDialogHeader;
class KGhostButton;
class KLineEdit;
class KPillSelector;
class KScrollView;
class KText;
class EventQuery;
struct ViewServices;

// A row's added mark: the check and "已添加" in the accent colour, painted, so assistive technology
// meets one element named "已添加" and the day's name.
class FestivalAddedMark : public QWidget, public KAccessibleElement {
    Q_OBJECT

public:
    static constexpr qreal horizontalPadding = 15;
    static constexpr qreal verticalPadding = 9;
    static constexpr qreal symbolWidth = 14;
    static constexpr qreal textWidth = 39;
    static constexpr qreal spacing = 7;

    explicit FestivalAddedMark(const QString& accessibleName, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A row's add button, or its added mark ("已添加" in the accent colour, not pressable), in a slot
// of the same size either way.
class FestivalLibraryAction : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal slotBaseWidth = 30;
    static constexpr qreal slotScaledWidth = 60;
    static constexpr qreal slotHeight = 36;
    static constexpr qreal labelPoints = 13;

    explicit FestivalLibraryAction(QWidget* parent = nullptr);

    void setState(bool added, const QString& name, bool enabled);
    bool isAdded() const { return added_; }
    // Null while added.
    KGhostButton* button() const { return button_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void addClicked();

private:
    bool added_ = false;
    bool stated_ = false;
    KGhostButton* button_ = nullptr;
    QWidget* content_ = nullptr;
};

// One festival or term: its tile (painted here), name, rule or next date, and the action.
class FestivalLibraryRow : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal tileSize = 42;
    static constexpr int spacing = 14;
    static constexpr int verticalPadding = 13;
    static constexpr int textSpacing = 5;
    static constexpr qreal namePoints = 14;
    static constexpr qreal detailPoints = 12;

    FestivalLibraryRow(FestivalLibraryModel& model, std::size_t index, QWidget* parent = nullptr);

    // Reads the mark and the detail line again.
    void refresh();
    FestivalLibraryAction* action() const { return action_; }
    KText* nameText() const { return name_; }
    KText* detailText() const { return detail_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FestivalLibraryModel& model_;
    std::size_t index_;
    KIconTile tile_;
    QWidget* tileSlot_;
    KText* name_;
    KText* detail_;
    FestivalLibraryAction* action_;
};

// The festival library: sections as pills, a search, and a row per festival or solar term with its
// add button or added mark. Closed by its header's button or Escape; a refused add shows "未能添加".
class FestivalPickerView : public QWidget {
    Q_OBJECT

public:
    static constexpr int largestWidth = 620;
    static constexpr int largestHeight = 640;
    static constexpr int padding = 26;
    static constexpr int headerSpacing = 5;
    static constexpr qreal titlePoints = 21;
    static constexpr qreal subtitlePoints = 12;
    static constexpr int controlsSpacing = 12;
    static constexpr int controlsBottomPadding = 10;
    static constexpr int searchPadding = 10;
    static constexpr int searchSpacing = 12;
    static constexpr qreal searchRadius = 9;
    static constexpr qreal searchPoints = 12;
    static constexpr qreal countPoints = 11;
    static constexpr qreal noMatchPoints = 13;
    static constexpr int noMatchPadding = 36;
    static constexpr qreal seasonPoints = 11;
    static constexpr int seasonTopPadding = 16;
    static constexpr int seasonBottomPadding = 4;
    static constexpr qreal footerPoints = 11;
    static constexpr int footerPadding = 18;

    // `days`: the main window's days, which the added marks are read from.
    FestivalPickerView(ViewServices& services, EventQuery& days, QWidget* parent = nullptr);
    // On rows of one's own, for tests and the screenshots.
    FestivalPickerView(ViewServices& services, EventQuery& days, std::vector<Festival> festivals,
                       QWidget* parent = nullptr);

    FestivalLibraryModel& model() const { return *model_; }
    KDialogHeader* header() const { return header_; }
    KPillSelector* sections() const { return sections_; }
    KLineEdit* searchField() const { return search_; }
    KText* countText() const { return count_; }
    KText* subtitleText() const { return subtitle_; }
    KText* footerText() const { return footer_; }
    KScrollView* scroll() const { return scroll_; }
    const std::vector<FestivalLibraryRow*>& rows() const { return rows_; }
    // The season headers and the no-match line currently listed, top to bottom.
    std::vector<KText*> listTexts() const;

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    FestivalPickerView(ViewServices& services, FestivalLibraryModel* model, QWidget* parent);
    void rebuildList();
    void followSection();

    FestivalLibraryModel* model_;
    KDialogHeader* header_;
    KText* subtitle_;
    KPillSelector* sections_;
    KLineEdit* search_;
    KText* count_;
    KScrollView* scroll_;
    QWidget* list_;
    KText* footer_;
    std::vector<FestivalLibraryRow*> rows_;
};

}  // namespace kelvo
