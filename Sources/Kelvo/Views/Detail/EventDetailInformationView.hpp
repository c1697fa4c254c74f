#pragma once

#include <vector>

#include <QWidget>

#include "Kelvo/Theme/Containers/KSurface.hpp"
#include "Kelvo/Views/Detail/InfoRows.hpp"
#include "KelvoIconLibrary/TextFitting.hpp"

namespace kelvo {

class DetailSelectableText;
class KDivider;

// One fact: its title in a fixed column in the secondary colour, its value selectable and wrapping
// beside it, the two on one first baseline.
class DetailInfoRow : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal titleWidth = 70;
    static constexpr int spacing = 20;
    static constexpr qreal points = 13;

    DetailInfoRow(const InfoRow& row, QWidget* parent = nullptr);

    const QString& title() const { return title_; }
    DetailSelectableText* value() const { return value_; }
    TextStyle titleStyle() const;
    // The title as drawn, wrapped inside its column.
    FittedParagraph fittedTitle() const;
    // Below the row's top: where the title's paragraph and the value start.
    qreal titleTop() const;
    int valueTop() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void placeValue();

    QString title_;
    DetailSelectableText* value_;
};

// The card of a day's facts on its page: the rows in their order, then, for a note, a line and the
// note. Rebuilt only when the rows change, so a selection survives the clock's ticks.
class EventDetailInformationView : public KSurface {
    Q_OBJECT

public:
    static constexpr int spacing = 15;
    static constexpr qreal notePoints = 14;

    explicit EventDetailInformationView(const InfoRows& rows, QWidget* parent = nullptr);

    void setRows(const InfoRows& rows);
    const InfoRows& rows() const { return rows_; }
    std::vector<DetailInfoRow*> rowViews() const;
    // While the day has a note.
    KDivider* divider() const { return divider_; }
    DetailSelectableText* note() const { return note_; }

private:
    EventDetailInformationView(QWidget* content, const InfoRows& rows, QWidget* parent);
    void build();

    QWidget* content_;
    InfoRows rows_;
    KDivider* divider_ = nullptr;
    DetailSelectableText* note_ = nullptr;
};

}  // namespace kelvo
