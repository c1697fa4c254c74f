#pragma once

#include <string>

#include <QWidget>

namespace kelvo {

class KGhostButton;
class KPrimaryButton;
class KSymbolImage;
class KText;

// The list page without any day: an invitation with "新建日子" and "看看节日库".
class EmptyStateView : public QWidget {
    Q_OBJECT

public:
    explicit EmptyStateView(QWidget* parent = nullptr);

    static constexpr qreal tileSize = 62;

    KPrimaryButton* newDayButton() const { return newDay_; }
    KGhostButton* festivalsButton() const { return festivals_; }

private:
    static constexpr qreal titlePoints = 18;
    static constexpr qreal messagePoints = 13;
    static constexpr int spacing = 18;
    static constexpr int buttonSpacing = 10;

    KPrimaryButton* newDay_;
    KGhostButton* festivals_;
};

// The list page when days exist but none passes the tab and the search.
class NoResultsView : public QWidget {
    Q_OBJECT

public:
    explicit NoResultsView(QWidget* parent = nullptr);

    // The symbol keeps its 28 points whatever the font scale.
    static constexpr qreal symbolPoints = 28;

    void setState(const std::string& symbol, const QString& text);
    const std::string& symbol() const { return symbol_; }
    KText* text() const { return text_; }

private:
    static constexpr qreal textPoints = 14;
    static constexpr int spacing = 10;

    QWidget* symbolHolder_;
    KSymbolImage* image_ = nullptr;
    std::string symbol_;
    KText* text_;
};

}  // namespace kelvo
