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

namespace kelvo {
namespace {

// The tile's own default look, painted by its host.
class DefaultTile : public QWidget {
public:
    DefaultTile() { setFixedSize(static_cast<int>(EmptyStateView::tileSize), static_cast<int>(EmptyStateView::tileSize)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        KIconTile tile;
        tile.size = EmptyStateView::tileSize;
        tile.paint(painter, QPointF(0, 0), KEnv::of(this));
    }
};

}  // namespace

EmptyStateView::EmptyStateView(QWidget* parent)
    : QWidget(parent),
      newDay_(new KPrimaryButton(QStringLiteral("新建日子"))),
      festivals_(new KGhostButton(QStringLiteral("看看节日库"))) {
    newDay_->setSystemImage("plus");
    newDay_->setAccessibleName(newDay_->text());
    festivals_->setAccessibleName(festivals_->text());
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addWidget(newDay_);
    buttons->addWidget(festivals_);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(18);
    layout->addStretch();
    layout->addWidget(new DefaultTile, 0, Qt::AlignHCenter);
    layout->addWidget(new KText(QString::fromUtf8("记下一个值得期待的日子"), 18, QFont::Medium, ThemeColorSlot::textPrimary), 0,
                      Qt::AlignHCenter);
    layout->addWidget(new KText(QString::fromUtf8("一次旅行、一个生日，或属于你的纪念。"), 13, QFont::Normal,
                                ThemeColorSlot::textSecondary),
                      0, Qt::AlignHCenter);
    layout->addLayout(buttons);
    buttons->setAlignment(Qt::AlignHCenter);
    layout->addStretch();
}

NoResultsView::NoResultsView(QWidget* parent)
    : QWidget(parent), symbolHolder_(new QWidget), text_(new KText(QString(), 14, QFont::Normal, ThemeColorSlot::textSecondary)) {
    auto* holderLayout = new QHBoxLayout(symbolHolder_);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    layout->addStretch();
    layout->addWidget(symbolHolder_, 0, Qt::AlignHCenter);
    layout->addWidget(text_, 0, Qt::AlignHCenter);
    layout->addStretch();
}

void NoResultsView::setState(const std::string& symbol, const QString& text) {
    text_->setText(text);
    if (symbol == symbol_) return;
    symbol_ = symbol;
    delete image_;
    image_ = new KSymbolImage(symbol, symbolPoints, false, ThemeColorSlot::accent);
    symbolHolder_->layout()->addWidget(image_);
}

}  // namespace kelvo
