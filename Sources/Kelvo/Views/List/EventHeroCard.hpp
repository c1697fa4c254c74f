#pragma once

#include <QString>

#include "Kelvo/Theme/Controls/KPlainButton.hpp"
#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Support/Date.hpp"

namespace kelvo {

// The pinned day, large, above the rows: "关注中的日子", its name, its date line and its countdown,
// on the soft accent. Clicking it opens the day.
class EventHeroCard : public KPlainButton {
    Q_OBJECT

public:
    static constexpr qreal horizontalPadding = 24;
    static constexpr qreal verticalPadding = 18;
    static constexpr qreal minimumHeight = 114;
    static constexpr qreal columnSpacing = 20;
    static constexpr qreal lineSpacing = 6;
    static constexpr qreal minimumGap = 8;
    static constexpr qreal numberSize = 52;
    static constexpr qreal labelPoints = 11;
    static constexpr qreal namePoints = 21;
    static constexpr qreal datePoints = 12;
    static constexpr int nameMaximumLines = 2;
    // Between the pin and the label.
    static constexpr qreal symbolSpacing = 4;
    static constexpr int preferredWidth = 600;

    EventHeroCard(const EventReference& day, Date now, QString dateLine, QWidget* parent = nullptr);

    const EventReference& day() const { return day_; }
    const QString& dateLine() const { return dateLine_; }
    QWidget* badge() const { return badge_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    qreal textWidth(qreal width) const;
    qreal columnHeight(qreal width) const;

    EventReference day_;
    QString dateLine_;
    QWidget* badge_;
};

}  // namespace kelvo
