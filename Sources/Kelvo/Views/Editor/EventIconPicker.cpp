/*
 * Builds, draws and wires an icon chooser: an entry for the automatic icon, a row of group pills
 * and a grid of preset tiles for the group in view. Presses and pill changes go to the model,
 * whose changed signal runs refresh; that pushes the model's marks, group and tiles back into the
 * widgets. The tiles are made once in the constructor, then shown, hidden and re-placed as the
 * group changes. No button toggles itself, so a check on screen comes from the model.
 */
#include "Kelvo/Views/Editor/EventIconPicker.hpp"

#include <algorithm>
#include <cmath>

#include <QGridLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "Kelvo/Theme/Controls/KPill.hpp"
#include "Kelvo/Theme/Controls/KPillSelector.hpp"
#include "Kelvo/Theme/Controls/KPlainButton.hpp"
#include "Kelvo/Theme/Environment/KAccessible.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/KRoundedFill.hpp"
#include "Kelvo/Theme/Environment/ThemeColor.hpp"
#include "Kelvo/Theme/Text/KTypography.hpp"
#include "Kelvo/Views/Editor/IconPickerTexts.hpp"
#include "KelvoIconLibrary/EventGlyph.hpp"
#include "KelvoIconLibrary/SymbolLibrary.hpp"
#include "KelvoIconLibrary/TextFitting.hpp"

namespace kelvo {
namespace {

// The check's margin inside its disc, as a share of the disc's side.
constexpr qreal checkInset = 0.2;

// A string_view need not end in a null, so the length is passed along with the pointer.
QString objectID(std::string_view raw) { return QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size())); }

QColor role(const KEnv& env, ThemeColorSlot slot) { return themeColor(env.theme, slot, env.dark); }

// The mark of the chosen entry and tile: an accent disc with a check in the on-accent colour (the
// symbol library has no filled check circle).
void paintCheckBadge(QPainter& painter, const QRectF& square, const KEnv& env) {
    // Pen, brush and hints are restored for the caller, while the opacity the caller set still
    // applies to the badge.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(role(env, ThemeColorSlot::accent));
    painter.drawEllipse(square);
    if (const auto check = SymbolLibrary::image("checkmark")) {
        // An 11-point disc gets 2.2 points of margin on each side, leaving 6.6 for the check.
        const qreal inset = checkInset * square.width();
        check->draw(painter, square.adjusted(inset, inset, -inset, -inset), role(env, ThemeColorSlot::onAccent));
    }
    painter.restore();
}

// The rounded card both kinds of button are drawn on, with its 1-point border inside the shape.
void paintCard(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill, const QColor& border) {
    fillRoundedRect(painter, rect, radius, fill);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
    // A 1-point pen straddles its path, so the path moves in by half a point to keep the stroke
    // inside the rectangle. The radius shrinks equally, 10 to 9.5, so the border stays concentric
    // with the fill.
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    painter.restore();
}

// A checkable button whose check only the caller sets: a press reports, it never toggles itself.
class PickerButton : public KPlainButton, public KAccessibleElement {
public:
    PickerButton() {
        registerFactory();
        setCheckable(true);
        setFocusPolicy(Qt::StrongFocus);
        // The same constant the subclasses paint their cards with, so the shape that is set here
        // and the shape that is drawn change together.
        setHitCornerRadius(cornerRadius);
    }

    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    bool accessibleSelected() const override { return isChecked(); }

    static constexpr qreal cornerRadius = 10;

protected:
    // Qt calls this on a click, before it emits clicked. Left empty, a press on the marked button
    // can't clear it either; setChecked doesn't pass through here and still works.
    void nextCheckState() override {}
};

// One preset: its glyph over its title on a card, accent and check-marked while it is the choice.
class PresetTile : public PickerButton {
public:
    explicit PresetTile(EventIcon icon) : icon_(icon) {
        setObjectName(QStringLiteral("iconPicker.tile.") + objectID(icon.rawValue()));
        setText(IconPickerTexts::title(icon));
        setAccessibleName(IconPickerTexts::tileName(icon));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    static constexpr qreal glyphPoints = 22;
    static constexpr qreal glyphFrameHeight = 25;
    static constexpr qreal titleSpacing = 7;
    static constexpr qreal titlePoints = 11;
    static constexpr qreal verticalPadding = 12;
    static constexpr qreal checkPoints = 11;
    static constexpr qreal checkPadding = 5;
    static constexpr int minimumWidth = 10;

    // The height is 56 points of padding, glyph frame and spacing plus one title line, rounded up:
    // a 13.4-point line gives 69.4, hence 70. The width is only a token, because the grid's column
    // stretch decides it, not the title's length.
    QSize sizeHint() const override {
        const qreal height = verticalPadding + glyphFrameHeight + titleSpacing + titleStyle().lineHeight() + verticalPadding;
        return {minimumWidth, static_cast<int>(std::ceil(height))};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        const KEnv& env = KEnv::of(this);
        const bool marked = isChecked();
        QPainter painter(this);
        painter.setOpacity(contentOpacity());
        paintCard(painter, QRectF(rect()), cornerRadius,
                  role(env, marked ? ThemeColorSlot::accentSoft : ThemeColorSlot::cardBackground),
                  role(env, marked ? ThemeColorSlot::accent : ThemeColorSlot::divider));
        const QColor tint = role(env, marked ? ThemeColorSlot::accent : ThemeColorSlot::textSecondary);
        const TextStyle style = titleStyle();
        const qreal contentHeight = glyphFrameHeight + titleSpacing + style.lineHeight();
        // Centres glyph and title as one block, which splits what the size hint rounded up: at
        // height 70 with a 13.4-point line, the content is 45.4 and starts at 12.3.
        const qreal top = (height() - contentHeight) / 2;
        EventGlyph{std::string(icon_.rawValue()), glyphPoints}.draw(
            painter, QPointF((width() - glyphPoints) / 2, top + (glyphFrameHeight - glyphPoints) / 2), tint);
        // The title may use the tile's whole width, as there is no side padding; the fitted width
        // then centres it.
        const FittedLine line = TextFitting::fitLine({{text(), style}}, std::max<qreal>(0, width()), {});
        KTypography::drawLine(painter, line, QPointF((width() - line.width) / 2, top + glyphFrameHeight + titleSpacing),
                              tint);
        if (marked) {
            // Top right corner: on a tile 80 wide, the badge starts at x 64 and y 5.
            paintCheckBadge(painter, QRectF(width() - checkPadding - checkPoints, checkPadding, checkPoints, checkPoints),
                            env);
        }
    }

private:
    TextStyle titleStyle() const { return KTypography::scaled(KEnv::of(this).theme, titlePoints); }

    EventIcon icon_;
};

// The entry that hands the choice back: the automatic icon's glyph, "自动匹配 · <title>" over its
// caption, and a check while automatic is the choice; always on the soft accent.
class AutomaticEntry : public PickerButton {
public:
    AutomaticEntry() {
        setObjectName(QStringLiteral("iconPicker.automatic"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    static constexpr qreal padding = 11;
    static constexpr qreal rowSpacing = 10;
    static constexpr qreal glyphPoints = 20;
    static constexpr qreal glyphFrameWidth = 26;
    static constexpr qreal textSpacing = 3;
    static constexpr qreal titlePoints = 12;
    static constexpr qreal captionPoints = 10;
    // The check takes the body size of the row around it, which the theme does not scale.
    static constexpr qreal checkPoints = 13;

    // The check is written even when the entry is unchanged. The texts and the new layout pass
    // wait for a real difference, since refresh comes through here on every model change.
    void present(const IconPickerAutomaticEntry& entry) {
        setChecked(entry.marked);
        if (entry == entry_) return;
        entry_ = entry;
        setText(entry.title);
        setAccessibleName(entry.title);
        setAccessibleDescription(entry.caption);
        // The size hint is measured from the title and caption, so the layout has to ask for it
        // again.
        updateGeometry();
        update();
    }

    // Room for the check is counted even while unmarked, so marking the entry doesn't change its
    // hint. The fixed parts add up to 81 points: a widest text of 120 gives 201.
    QSize sizeHint() const override {
        const qreal texts = std::max(TextFitting::width(entry_.title, titleStyle()),
                                     TextFitting::width(entry_.caption, captionStyle()));
        const qreal width = padding + glyphFrameWidth + rowSpacing + texts + rowSpacing + checkPoints + padding;
        return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(2 * padding + rowHeight()))};
    }
    // The width may shrink to nothing, since painting fits both texts to the room there is; the
    // height may not.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const KEnv& env = KEnv::of(this);
        const bool marked = isChecked();
        QPainter painter(this);
        painter.setOpacity(contentOpacity());
        paintCard(painter, QRectF(rect()), cornerRadius, role(env, ThemeColorSlot::accentSoft),
                  role(env, marked ? ThemeColorSlot::accent : ThemeColorSlot::divider));
        const QColor accent = role(env, ThemeColorSlot::accent);
        const qreal middle = height() / 2.0;
        EventGlyph{std::string(entry_.icon.rawValue()), glyphPoints}.draw(
            painter, QPointF(padding + (glyphFrameWidth - glyphPoints) / 2, middle - glyphPoints / 2), accent);

        const qreal textLeft = padding + glyphFrameWidth + rowSpacing;
        qreal textRight = width() - padding;
        if (marked) {
            paintCheckBadge(painter, QRectF(textRight - checkPoints, middle - checkPoints / 2, checkPoints, checkPoints),
                            env);
            // The texts give up 23 points to the check and its gap: at width 300 they run from 47
            // to 266 when marked, to 289 otherwise.
            textRight -= checkPoints + rowSpacing;
        }
        // Below 58 points of width the paddings and glyph frame alone use everything, and the
        // difference would turn negative.
        const qreal room = std::max<qreal>(0, textRight - textLeft);
        const FittedLine title = TextFitting::fitLine({{entry_.title, titleStyle()}}, room, {});
        const FittedLine caption = TextFitting::fitLine({{entry_.caption, captionStyle()}}, room, {});
        const qreal top = middle - (title.height() + textSpacing + caption.height()) / 2;
        KTypography::drawLine(painter, title, QPointF(textLeft, top), accent);
        KTypography::drawLine(painter, caption, QPointF(textLeft, top + title.height() + textSpacing),
                              role(env, ThemeColorSlot::textSecondary));
    }

private:
    TextStyle titleStyle() const { return KTypography::scaled(KEnv::of(this).theme, titlePoints, QFont::Medium); }
    TextStyle captionStyle() const { return KTypography::scaled(KEnv::of(this).theme, captionPoints); }
    // The tallest of glyph, text pair and check sets the height, so small text never makes the
    // card too low for its 20-point glyph.
    qreal rowHeight() const {
        const qreal texts = titleStyle().lineHeight() + textSpacing + captionStyle().lineHeight();
        return std::max({glyphPoints, texts, checkPoints});
    }

    // Holds until the first present, which the picker's constructor brings about through refresh.
    IconPickerAutomaticEntry entry_{EventIcon::calendar, {}, {}, false};
};

}  // namespace

// The entry, the pills and the grid start without a parent; the picker owns them once its layout
// takes them in. The closing refresh must come last, as it needs the tiles, the grid and the
// connections in place.
EventIconPicker::EventIconPicker(std::function<void(std::optional<EventIcon>)> select, QWidget* parent)
    : IconPickerView(parent),
      model_(std::move(select)),
      automatic_(new AutomaticEntry),
      pills_(new KPillSelector),
      grid_(new QGridLayout) {
    setObjectName(QStringLiteral("iconPicker"));
    connect(automatic_, &QAbstractButton::clicked, this, [this] { model_.pressAutomatic(); });

    pills_->setObjectName(QStringLiteral("iconPicker.groups"));
    pills_->setOptions(IconPickerModel::groupTitles());
    for (KPill* pill : pills_->pills()) pill->setObjectName(QStringLiteral("iconPicker.group.") + pill->text());
    // The pill's index is used as a position in groups, so groupTitles and groups must keep the
    // same order.
    connect(pills_, &KPillSelector::selectionWritten, this,
            [this](int index) { model_.chooseGroup(IconPickerModel::groups().at(static_cast<std::size_t>(index))); });

    for (const EventIcon icon : EventIcon::allCases()) {
        auto* tile = new PresetTile(icon);
        // An explicit hide keeps the tile out of sight when the picker itself is shown, and makes
        // isHidden true for placeTiles.
        tile->hide();
        connect(tile, &QAbstractButton::clicked, this, [this, icon] { model_.pressTile(icon); });
        tiles_.push_back(tile);
    }
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(gridSpacing);
    grid_->setVerticalSpacing(gridSpacing);
    for (int column = 0; column < IconPickerModel::columns; ++column) grid_->setColumnStretch(column, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->addWidget(automatic_);
    // Left alignment keeps the pills at their own width instead of stretching them across the
    // picker.
    layout->addWidget(pills_, 0, Qt::AlignLeft);
    layout->addLayout(grid_);
    // Tiles parented before the layout takes them, so a hidden one never shows as a window.
    for (KPlainButton* tile : tiles_) tile->setParent(this);

    connect(&model_, &IconPickerModel::changed, this, &EventIconPicker::refresh);
    // Called once by hand, so the first group is placed without waiting for a change in the model.
    refresh();
}

// Touches no widget itself: the new values reach the screen through the model's changed signal and
// refresh.
void EventIconPicker::present(std::optional<EventIcon> selection, EventIcon automaticIcon, bool automaticMarked) {
    model_.present(selection, automaticIcon, automaticMarked);
}

// The tiles were pushed in the order of allCases, so an icon's index must be its position there.
KPlainButton* EventIconPicker::tile(EventIcon icon) const { return tiles_[static_cast<std::size_t>(icon.index())]; }

std::vector<KPlainButton*> EventIconPicker::shownTiles() const {
    std::vector<KPlainButton*> shown;
    for (const IconPickerTile& tile : model_.tiles()) shown.push_back(this->tile(tile.icon));
    return shown;
}

// Runs on each show event, not just the first, so the model's appear has to bear repeated calls.
void EventIconPicker::showEvent(QShowEvent* event) {
    IconPickerView::showEvent(event);
    model_.appear();
}

// Tiles are placed before they are marked. Only those the model lists are marked, so one from
// another group may hold an old check while hidden; it is corrected in the same pass that shows it
// again.
void EventIconPicker::refresh() {
    // The cast holds because the constructor always puts an AutomaticEntry here.
    static_cast<AutomaticEntry*>(automatic_)->present(model_.automaticEntry());
    pills_->setSelection(model_.groupIndex());
    placeTiles();
    for (const IconPickerTile& tile : model_.tiles()) {
        KPlainButton* button = this->tile(tile.icon);
        if (button->isChecked() != tile.marked) {
            button->setChecked(tile.marked);
            button->update();
        }
    }
}

// Works only when the group differs from the one last placed, so a new mark alone leaves the grid
// and the tab order as they are.
void EventIconPicker::placeTiles() {
    if (placedGroup_ == model_.group()) return;
    placedGroup_ = model_.group();
    for (KPlainButton* tile : tiles_) {
        // isHidden reports the tile's own state. isVisible would be false for every tile until the
        // picker is on screen, and placed tiles would then stay in the grid.
        if (!tile->isHidden()) {
            grid_->removeWidget(tile);
            tile->hide();
        }
    }
    QWidget* previous = nullptr;
    for (const IconPickerTile& tile : model_.tiles()) {
        KPlainButton* button = this->tile(tile.icon);
        grid_->addWidget(button, tile.row, tile.column);
        // Adding a widget to a layout doesn't undo an explicit hide, so each tile has to be shown
        // here.
        button->show();
        // Tab runs through the grid in its reading order, not in the order the tiles were made.
        if (previous) setTabOrder(previous, button);
        previous = button;
    }
}

// The picker is returned without a parent, so the caller has to place it in a widget or delete it.
IconPickerView* makeEventIconPicker(std::function<void(std::optional<EventIcon>)> select) {
    return new EventIconPicker(std::move(select));
}

}  // namespace kelvo
