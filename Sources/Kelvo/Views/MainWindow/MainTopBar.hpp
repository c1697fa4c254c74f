#pragma once

#include <QWidget>

namespace kelvo {

class KIconButton;
class KPillSelector;
class KPrimaryButton;
class SearchField;

// The row at the top of the main window: "Kelvo", the list/calendar pills, the search field, the
// settings button and "新建日子", on the theme's background.
class MainTopBar : public QWidget {
    Q_OBJECT

public:
    explicit MainTopBar(QWidget* parent = nullptr);

    KPillSelector* viewModePills() const { return pills_; }
    SearchField* search() const { return search_; }
    KIconButton* settingsButton() const { return settings_; }
    KPrimaryButton* newDayButton() const { return newDay_; }

    // The pills, the search field and "新建日子" go while a day's page is shown.
    void setItemsShown(bool shown);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr qreal titlePoints = 14;
    static constexpr qreal settingsHitSize = 32;
    static constexpr int horizontalMargin = 12;
    static constexpr int verticalMargin = 8;
    static constexpr int spacing = 10;

    KPillSelector* pills_;
    SearchField* search_;
    KIconButton* settings_;
    KPrimaryButton* newDay_;
};

}  // namespace kelvo
