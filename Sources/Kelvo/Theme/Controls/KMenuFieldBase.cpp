/*
 * Shows a drop-down field whose options live in a subclass and are reached by index through
 * virtual methods. build() lays out the face and ties a click to open_, the state the popover
 * shares; makeList() supplies the popover's content, with one MenuRow per option. A row's click
 * hands its index to choose() and then sets open_ to false. The closed field's text is refreshed
 * through selectionChanged(), which needs the label that build() creates.
 */
#include "Kelvo/Theme/Controls/KMenuFieldBase.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "Kelvo/Theme/Containers/KScrollView.hpp"
#include "Kelvo/Theme/Controls/KFieldFace.hpp"
#include "Kelvo/Theme/Controls/KSymbolImage.hpp"
#include "Kelvo/Theme/Environment/KAccessible.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/KRoundedFill.hpp"
#include "Kelvo/Theme/Overlays/KOverlayModifiers.hpp"
#include "Kelvo/Theme/Text/KText.hpp"
#include "Kelvo/Theme/Text/KTypography.hpp"
#include "KelvoIconLibrary/SymbolLibrary.hpp"

namespace kelvo {
namespace {

constexpr qreal rowHorizontalPadding = 12;
constexpr qreal rowVerticalPadding = 10;
constexpr qreal rowRadius = 8;

// One option: its label, and on the chosen one a check mark in the accent on accentSoft.
class MenuRow : public KPlainButton, public KAccessibleElement {
public:
    // The selection is passed as a question rather than a value, so a row that is already on
    // screen shows the current choice at its next repaint.
    MenuRow(const QString& title, std::function<bool()> selected) : selected_(std::move(selected)) {
        registerFactory();
        setText(title);
        setAccessibleName(title);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QAccessible::Role accessibleRole() const override { return QAccessible::ListItem; }
    bool accessibleSelected() const override { return selected_(); }

    TextStyle style() const { return KTypography::scaled(KEnv::of(this).theme, 13); }
    QSize sizeHint() const override {
        const TextStyle current = style();
        // The check mark takes a square as high as the text line, and its room is reserved on
        // unselected rows too, so choosing a row does not change its size. A label 50 wide with a
        // line height of 16 gives 50 + 16 + 24 = 90 by 36.
        return {static_cast<int>(std::ceil(TextFitting::width(text(), current) + current.lineHeight() + 2 * rowHorizontalPadding)),
                static_cast<int>(std::ceil(current.lineHeight() + 2 * rowVerticalPadding))};
    }
    // A minimum width of 0 lets the list squeeze a row below its label's width; painting then fits
    // the text to what is left.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const KEnv& env = KEnv::of(this);
        const bool selected = selected_();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The base class fades a content widget, and this row has none, so the pressed opacity is
        // applied to its own drawing here.
        painter.setOpacity(contentOpacity());
        if (selected) {
            fillRoundedRect(painter, QRectF(rect()), rowRadius,
                            themeColor(env.theme, ThemeColorSlot::accentSoft, env.dark));
        }
        const TextStyle current = style();
        const qreal check = current.lineHeight();
        // The label gets the width without both paddings and the check square: 234 wide with a
        // line height of 16 leaves 194. The floor of 0 keeps a very narrow row from asking for a
        // negative width.
        const FittedLine line = TextFitting::fitLine(
            {{text(), current}}, std::max<qreal>(0, width() - 2 * rowHorizontalPadding - check), {});
        KTypography::drawLine(painter, line, QPointF(rowHorizontalPadding, (height() - line.height()) / 2),
                              themeColor(env.theme, ThemeColorSlot::textPrimary, env.dark));
        if (!selected) return;
        // Without the symbol the chosen row still has its tinted background.
        if (const auto image = SymbolLibrary::image("checkmark")) {
            image->draw(painter, QRectF(width() - rowHorizontalPadding - check, (height() - check) / 2, check, check),
                        themeColor(env.theme, ThemeColorSlot::accent, env.dark));
        }
    }

private:
    std::function<bool()> selected_;
};

}  // namespace

KMenuFieldBase::KMenuFieldBase(QWidget* parent) : KPlainButton(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The 16 matches the 8 above and below the rows in makeList(). Seven options give 296; eight would
// give 336 and are held at 300.
qreal KMenuFieldBase::listHeight(int optionCount) { return std::min(40.0 * optionCount + 16, 300.0); }

// Kept out of the constructor because selectionLabel() is pure virtual and a subclass's override
// is not reachable while the base is being constructed.
void KMenuFieldBase::build() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 12, 12, 12);
    label_ = new KText(selectionLabel(), 13, QFont::Normal, ThemeColorSlot::textPrimary);
    layout->addWidget(label_, 1);
    auto* chevron = new KSymbolImage("chevron.down", chevronPoints, false, ThemeColorSlot::textSecondary);
    chevron->setObjectName(QStringLiteral("chevron"));
    layout->addWidget(chevron);
    setContent(row);
    setAccessibleDescription(selectionLabel());

    KBinding<bool> open = open_.binding();
    // The click flips the state instead of setting it to true, so a click on the field while it is
    // open closes it.
    connect(this, &QAbstractButton::clicked, this, [open] { open.set(!open.get()); });
    kPopover(this, open, QStringLiteral("选择选项"), false, 14, [this] { return makeList(); });
}

// Needs label_, so build() must have run. The description is updated along with the text to keep
// assistive technology in step with the screen.
void KMenuFieldBase::selectionChanged() {
    label_->setText(selectionLabel());
    setAccessibleDescription(selectionLabel());
}

QWidget* KMenuFieldBase::makeList() {
    auto* rows = new QWidget;
    auto* layout = new QVBoxLayout(rows);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(2);
    KBinding<bool> open = open_.binding();
    // The row callbacks hold the field through a QPointer, which turns null when the field is
    // destroyed; a row left over then reads as unselected.
    QPointer<KMenuFieldBase> field = this;
    for (int index = 0; index < optionCount(); ++index) {
        auto* row = new MenuRow(optionLabel(index), [field, index] { return field && field->isSelected(index); });
        connect(row, &QAbstractButton::clicked, row, [field, index, open] {
            // The choice is written before the popover is told to close.
            if (field) field->choose(index);
            open.set(false);
        });
        layout->addWidget(row);
    }
    // Takes up spare height, so a short list keeps its rows together at the top.
    layout->addStretch(1);
    auto* list = new KScrollView(false, rows);
    list->setObjectName(QStringLiteral("menuFieldList"));
    list->setFixedSize(listWidth, static_cast<int>(std::lround(listHeight(optionCount()))));
    return list;
}

void KMenuFieldBase::paintEvent(QPaintEvent*) { paintFieldFace(*this, cornerRadius); }

}  // namespace kelvo
