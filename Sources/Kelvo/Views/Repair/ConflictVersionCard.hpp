#pragma once

#include <functional>

#include <QWidget>

#include "Kelvo/Views/Repair/ConflictResolutionModel.hpp"

class QVBoxLayout;

namespace kelvo {

class KGhostButton;
class KPlainButton;

// One version of a day on its group's card: the name with its badges and "采用这个版本", the date
// line, the note, where it was written, and "查看完整版本", which opens the whole content below. The
// section is built each time it opens, so its image is asked for then and not before.
class ConflictVersionCard : public QWidget {
    Q_OBJECT

public:
    ConflictVersionCard(const ConflictVersionCardLines& lines, bool open,
                        std::function<ConflictImageRow(const ConflictFullVersion&)> imageRow, QWidget* parent = nullptr);

    static constexpr int spacing = 8;
    static constexpr int titleSpacing = 8;
    static constexpr int minimumGap = 8;
    static constexpr qreal namePoints = 14;
    static constexpr qreal badgePoints = 10;
    static constexpr qreal badgeHorizontalPadding = 6;
    static constexpr qreal badgeVerticalPadding = 2;
    static constexpr qreal datePoints = 12;
    static constexpr qreal notePoints = 12;
    static constexpr int noteLines = 2;
    static constexpr qreal originPoints = 11;
    static constexpr int originSpacing = 8;
    static constexpr qreal disclosurePoints = 12;
    static constexpr qreal chevronPoints = 10;
    static constexpr int disclosureSpacing = 5;
    static constexpr qreal fullPoints = 12;
    static constexpr int fullSpacing = 8;
    static constexpr int fullTopPadding = 8;
    static constexpr int imageSide = 64;

    const ConflictVersionCardLines& lines() const { return lines_; }
    KGhostButton* adoptButton() const { return adopt_; }
    // None for a version whose content is not at hand.
    KPlainButton* disclosure() const { return disclosure_; }
    // None while closed.
    QWidget* fullSection() const { return full_; }

signals:
    void adoptClicked();
    void openChanged(bool open);

private:
    void setOpen(bool open);
    QWidget* buildFullSection(const ConflictFullVersion& version);

    ConflictVersionCardLines lines_;
    std::function<ConflictImageRow(const ConflictFullVersion&)> imageRow_;
    QVBoxLayout* layout_;
    KGhostButton* adopt_;
    KPlainButton* disclosure_ = nullptr;
    QWidget* chevronClosed_ = nullptr;
    QWidget* chevronOpen_ = nullptr;
    QWidget* full_ = nullptr;
};

}  // namespace kelvo
