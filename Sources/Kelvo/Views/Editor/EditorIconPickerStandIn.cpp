/*
 * Lays out an automatic entry above a grid of presets and keeps choosing apart from marking. A
 * click only calls select; the ring moves when the owner answers with present(), which hands each
 * tile its icon and mark. Tiles are stored in the order of EventIcon::allCases() and looked up by
 * index(), so the two must agree.
 */
#include "Kelvo/Views/Editor/EditorIconPickerStandIn.hpp"

#include <cmath>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QPainter>

#include "Kelvo/Theme/Controls/KPlainButton.hpp"
#include "Kelvo/Theme/Days/KIconTile.hpp"
#include "Kelvo/Theme/Environment/KAccessible.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/ThemeColor.hpp"
#include "Kelvo/Theme/Text/KText.hpp"
#include "Kelvo/Views/Editor/EditorTexts.hpp"

namespace kelvo {
namespace {

// One icon of the picker; the current choice wears an accent ring.
class PickerTile : public KPlainButton, public KAccessibleElement {
public:
    PickerTile(EventIcon icon, const QString& name) : icon_(icon) {
        registerFactory();
        // Room for the ring is reserved even while unmarked, so marking a tile never shifts the
        // grid: 28 + 2 × (2 + 2) gives a side of 36.
        const int side = static_cast<int>(std::ceil(EditorIconPickerStandIn::tileSide + 2 * (ringWidth + ringGap)));
        setFixedSize(side, side);
        setAccessibleName(name);
        setFocusPolicy(Qt::StrongFocus);
    }

    // Does nothing when icon and mark are unchanged, so telling all tiles again repaints just
    // those that differ. The accessible name stays as constructed, which suits the automatic
    // entry: its glyph changes, its name does not.
    void present(EventIcon icon, bool marked) {
        if (icon == icon_ && marked == marked_) return;
        icon_ = icon;
        marked_ = marked;
        update();
    }
    bool marked() const { return marked_; }

    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    bool accessibleSelected() const override { return marked_; }

protected:
    void paintEvent(QPaintEvent*) override {
        const KEnv& env = KEnv::of(this);
        QPainter painter(this);
        painter.setOpacity(isDown() ? KPlainButton::pressedOpacity : 1);
        KIconTile tile;
        tile.presetIcon = icon_;
        tile.size = EditorIconPickerStandIn::tileSide;
        // The tile sits 4 in from each edge, leaving the band where the ring and its gap go.
        const qreal inset = ringWidth + ringGap;
        tile.paint(painter, QPointF(inset, inset), env);
        if (!marked_) return;
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(themeColor(env.theme, ThemeColorSlot::accent, env.dark), ringWidth));
        painter.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so the path runs half a ring width inside the edge. In the
        // 36 square it goes from 1 to 35, and the stroke covers 0 to 2 at the left without being
        // clipped.
        const QRectF ring = QRectF(rect()).adjusted(ringWidth / 2, ringWidth / 2, -ringWidth / 2, -ringWidth / 2);
        // The path lies 3 outside the tile, the gap of 2 plus half the pen, and the radius grows
        // by the same 3 to keep both corners concentric.
        const qreal radius = tile.cornerRadius() + ringGap + ringWidth / 2;
        painter.drawRoundedRect(ring, radius, radius);
    }

private:
    static constexpr qreal ringWidth = 2;
    static constexpr qreal ringGap = 2;

    EventIcon icon_;
    bool marked_ = false;
};

}  // namespace

EditorIconPickerStandIn::EditorIconPickerStandIn(std::function<void(std::optional<EventIcon>)> select, QWidget* parent)
    : IconPickerView(parent) {
    setObjectName(QStringLiteral("iconPicker"));
    // The calendar icon only holds the place until the first present() brings the automatic
    // choice's own icon.
    automatic_ = new PickerTile(EventIcon::calendar, QString::fromUtf8(EditorTexts::automaticIconTitle));
    automatic_->setObjectName(QStringLiteral("automaticIcon"));
    connect(automatic_, &QAbstractButton::clicked, this, [select] { select(std::nullopt); });
    // The automatic entry may show the same glyph as a preset, so it carries its name beside it.
    auto* automaticRow = new QHBoxLayout;
    automaticRow->setSpacing(automaticSpacing);
    automaticRow->addWidget(automatic_);
    auto* automaticTitle = new KText(QString::fromUtf8(EditorTexts::automaticIconTitle), automaticTitlePoints,
                                     QFont::Normal, ThemeColorSlot::textSecondary);
    automaticRow->addWidget(automaticTitle);
    automaticRow->addStretch(1);

    auto* grid = new QGridLayout;
    grid->setSpacing(tileSpacing);
    int position = 0;
    for (const EventIcon icon : EventIcon::allCases()) {
        auto* tile = new PickerTile(icon, QString::fromUtf8(icon.title().data(), static_cast<qsizetype>(icon.title().size())));
        tile->setObjectName(QStringLiteral("presetIcon-") + QString::fromLatin1(icon.rawValue().data(),
                                                                                static_cast<qsizetype>(icon.rawValue().size())));
        connect(tile, &QAbstractButton::clicked, this, [select, icon] { select(icon); });
        // Fills row by row: with ten columns, position 23 lands in row 2, column 3, both counted
        // from 0.
        grid->addWidget(tile, position / columns, position % columns);
        presets_.push_back(tile);
        ++position;
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->addLayout(automaticRow);
    layout->addLayout(grid);
}

void EditorIconPickerStandIn::present(std::optional<EventIcon> selection, EventIcon automaticIcon, bool automaticMarked) {
    // The static casts here hold because the constructor puts nothing but PickerTile objects into
    // automatic_ and presets_.
    static_cast<PickerTile*>(automatic_)->present(automaticIcon, automaticMarked);
    for (const EventIcon icon : EventIcon::allCases()) {
        // An empty selection equals no icon, so std::nullopt takes the ring off every preset.
        static_cast<PickerTile*>(presetTile(icon))->present(icon, selection == icon);
    }
}

bool EditorIconPickerStandIn::isMarked(const KPlainButton* tile) {
    // The pointer comes from the caller, so the type is checked: null or another kind of button
    // counts as unmarked.
    const auto* pickerTile = dynamic_cast<const PickerTile*>(tile);
    return pickerTile && pickerTile->marked();
}

IconPickerView* makeIconPickerStandIn(std::function<void(std::optional<EventIcon>)> select) {
    return new EditorIconPickerStandIn(std::move(select));
}

}  // namespace kelvo
