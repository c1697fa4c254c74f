#pragma once

#include <vector>

#include <QWidget>

class QVBoxLayout;

#include "Kelvo/Theme/Controls/KPlainButton.hpp"
#include "Kelvo/Views/Calendar/AgendaModel.hpp"

namespace kelvo {

class KButton;
class KDialogHeader;
class KScrollView;
class KText;

// One occurrence of the agenda, painted whole: its tile, the name (two lines at most) over the
// repetition, and a chevron, on its card.
class AgendaRowButton : public KPlainButton {
    Q_OBJECT

public:
    explicit AgendaRowButton(AgendaRow row, QWidget* parent = nullptr);

    static constexpr qreal padding = 9;
    static constexpr qreal cornerRadius = 9;
    static constexpr qreal tileSide = 30;
    static constexpr qreal spacing = 10;
    static constexpr qreal textSpacing = 4;
    static constexpr qreal namePoints = 13;
    static constexpr int nameLines = 2;
    static constexpr qreal recurrencePoints = 10;
    static constexpr qreal chevronSide = 10;
    static constexpr qreal chevronGap = 4;

    const AgendaRow& row() const { return row_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal textWidth(qreal width) const;

    AgendaRow row_;
};

// A date's agenda in its popover: the date and count under its own header, the occurrences (or a
// line saying there are none), and "在这天新建日子". It closes through its overlay's dismiss action.
class CalendarDayAgenda : public QWidget {
    Q_OBJECT

public:
    CalendarDayAgenda(ViewServices& services, const EventCalendarDay& day, QWidget* parent = nullptr);

    static constexpr int width = 340;
    static constexpr int padding = 20;
    static constexpr int spacing = 15;
    static constexpr int headerSpacing = 5;
    static constexpr int rowSpacing = 6;
    static constexpr int emptyPadding = 15;
    static constexpr qreal titlePoints = 17;
    static constexpr qreal countPoints = 11;
    static constexpr qreal emptyPoints = 13;

    const AgendaModel& model() const { return model_; }
    // Shows the date as a newer snapshot has it.
    void setDay(const EventCalendarDay& day);
    KText* titleText() const { return title_; }
    KText* countText() const { return count_; }
    // None while the date has no occurrences.
    KScrollView* list() const { return list_; }
    KText* emptyText() const { return empty_; }
    const std::vector<AgendaRowButton*>& rows() const { return rows_; }
    KButton* createButton() const { return create_; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void fitList();
    void makeBody();

    AgendaModel model_;
    QVBoxLayout* layout_;
    QWidget* body_ = nullptr;
    KText* title_;
    KText* count_;
    KScrollView* list_ = nullptr;
    KText* empty_ = nullptr;
    KDialogHeader* header_ = nullptr;
    std::vector<AgendaRowButton*> rows_;
    KButton* create_;
};

}  // namespace kelvo
