#pragma once

#include <QWidget>

#include "Kelvo/Theme/Days/KIconTile.hpp"
#include "KelvoIconLibrary/TextStyle.hpp"

class QVBoxLayout;

namespace kelvo {

class DetailModel;
class DetailSelectableText;
class KNumberBadge;
class KText;

// The head of a day's page on the soft accent: icon tile and name, "日历中的这次" for a picked
// occurrence, the countdown number and the sentence, all on the leading edge.
class DetailHeroCard : public QWidget {
    Q_OBJECT

public:
    static constexpr int padding = 28;
    static constexpr int spacing = 16;
    static constexpr int nameSpacing = 8;
    static constexpr qreal tileSize = 30;
    static constexpr qreal tileGlyphInset = 2;
    static constexpr qreal namePoints = 26;
    static constexpr qreal markPoints = 12;
    static constexpr qreal numberSize = 66;
    static constexpr qreal sentencePoints = 13;

    explicit DetailHeroCard(const DetailModel& model, QWidget* parent = nullptr);

    // Takes the model's values again.
    void refresh();

    const KIconTile& tile() const { return tile_; }
    QWidget* tileSlot() const { return tileSlot_; }
    DetailSelectableText* name() const { return name_; }
    KText* mark() const { return mark_; }
    KNumberBadge* badge() const { return badge_; }
    KText* sentence() const { return sentence_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const DetailModel& model_;
    KIconTile tile_;
    QWidget* tileSlot_;
    DetailSelectableText* name_;
    KText* mark_;
    KNumberBadge* badge_ = nullptr;
    KText* sentence_;
    QVBoxLayout* stack_;
};

}  // namespace kelvo
