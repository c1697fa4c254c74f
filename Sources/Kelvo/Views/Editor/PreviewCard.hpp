#pragma once


#include <QWidget>

class QVBoxLayout;

namespace kelvo {

class EditorModel;
class KParagraph;
class KText;
class KToggle;

// The day being edited as it will look once saved: heading, icon, name, the countdown in the chosen
// style with the next date (and for a lunar day its lunar date), and the pin switch. Drawn again at
// every change of the draft.
class PreviewCard : public QWidget {
    Q_OBJECT

public:
    explicit PreviewCard(EditorModel* model, QWidget* parent = nullptr);

    QString name() const;
    // The countdown block: the badge (KNumberBadge or CountdownBadgeView), the next date and the
    // lunar date; or the one no-date text.
    QWidget* countdown() const { return countdown_; }
    KText* nextDate() const { return nextDate_; }
    KText* lunarDate() const { return lunarDate_; }
    KText* noDate() const { return noDate_; }
    KToggle* pinToggle() const { return pin_; }

private:
    static constexpr int spacing = 14;
    static constexpr qreal headingPoints = 11;
    static constexpr qreal namePoints = 14;
    static constexpr int nameMaximumLines = 3;
    static constexpr int countdownSpacing = 14;
    static constexpr qreal noDatePoints = 13;
    static constexpr qreal nextDatePoints = 12;
    static constexpr qreal lunarDatePoints = 11;

    void refresh();

    EditorModel* model_;
    QVBoxLayout* layout_ = nullptr;
    KParagraph* name_ = nullptr;
    QWidget* countdown_ = nullptr;
    QVBoxLayout* countdownLayout_ = nullptr;
    QWidget* badge_ = nullptr;
    KText* nextDate_ = nullptr;
    KText* lunarDate_ = nullptr;
    KText* noDate_ = nullptr;
    KToggle* pin_ = nullptr;
};

}  // namespace kelvo
