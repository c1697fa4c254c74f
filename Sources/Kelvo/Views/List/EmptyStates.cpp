/*
 * Builds the two placeholder pages of the list, each a column kept in the vertical middle by a
 * stretch above and below it. The empty page does not change its contents after construction and
 * connects no clicks itself; its buttons are handed out for that. The no-results page starts blank
 * and gets its symbol and text through setState().
 */
#include "Kelvo/Views/List/EmptyStates.hpp"

#include <cmath>

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "Kelvo/Theme/Controls/KButton.hpp"
#include "Kelvo/Theme/Controls/KSymbolImage.hpp"
#include "Kelvo/Theme/Days/KIconTile.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Text/KText.hpp"
#include "Kelvo/Views/List/ListTexts.hpp"

namespace kelvo {
namespace {

// The tile's own default look, painted by its host.
class DefaultTile : public QWidget {
public:
    DefaultTile() { setFixedSize(static_cast<int>(EmptyStateView::tileSize), static_cast<int>(EmptyStateView::tileSize)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The tile is made anew for each paint and the environment is looked up then, so a repaint
        // shows the look in force at that moment.
        KIconTile tile;
        tile.size = EmptyStateView::tileSize;
        tile.paint(painter, QPointF(0, 0), KEnv::of(this));
    }
};

}  // namespace

EmptyStateView::EmptyStateView(QWidget* parent)
    : QWidget(parent),
      newDay_(new KPrimaryButton(QString::fromUtf8(ListTexts::emptyNewDayButton))),
      festivals_(new KGhostButton(QString::fromUtf8(ListTexts::emptyFestivalsButton))) {
    newDay_->setSystemImage("plus");
    newDay_->setAccessibleName(newDay_->text());
    festivals_->setAccessibleName(festivals_->text());
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(buttonSpacing);
    buttons->addWidget(newDay_);
    buttons->addWidget(festivals_);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(spacing);
    layout->addStretch();
    layout->addWidget(new DefaultTile, 0, Qt::AlignHCenter);
    auto* title =
        new KText(QString::fromUtf8(ListTexts::emptyTitle), titlePoints, QFont::Medium, ThemeColorSlot::textPrimary);
    auto* message = new KText(QString::fromUtf8(ListTexts::emptyMessage), messagePoints, QFont::Normal,
                              ThemeColorSlot::textSecondary);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addWidget(message, 0, Qt::AlignHCenter);
    layout->addLayout(buttons);
    // addLayout() takes no alignment, so it is set on the nested layout afterwards; without it the
    // button row would take the full width of the page.
    buttons->setAlignment(Qt::AlignHCenter);
    layout->addStretch();
}

NoResultsView::NoResultsView(QWidget* parent)
    : QWidget(parent),
      symbolHolder_(new QWidget),
      text_(new KText(QString(), textPoints, QFont::Normal, ThemeColorSlot::textSecondary)) {
    // The holder keeps the symbol's place above the text while the image inside it is replaced.
    auto* holderLayout = new QHBoxLayout(symbolHolder_);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(spacing);
    layout->addStretch();
    layout->addWidget(symbolHolder_, 0, Qt::AlignHCenter);
    layout->addWidget(text_, 0, Qt::AlignHCenter);
    layout->addStretch();
}

// The text is set every time, the image only when the symbol's name differs from the last one.
// `symbol_` starts empty, so an empty name on the first call creates no image.
void NoResultsView::setState(const std::string& symbol, const QString& text) {
    text_->setText(text);
    if (symbol == symbol_) return;
    symbol_ = symbol;
    // Deleting the old image also takes it out of the holder's layout; on the first call the
    // pointer is null and nothing happens.
    delete image_;
    image_ = new KSymbolImage(symbol, symbolPoints, false, ThemeColorSlot::accent);
    symbolHolder_->layout()->addWidget(image_);
}

}  // namespace kelvo
