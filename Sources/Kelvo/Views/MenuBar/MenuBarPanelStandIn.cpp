/*
 * Shows the tray label's text above two buttons and passes clicks and background colours on
 * through the given actions. The label model's stateChanged refreshes the text, and palette
 * changes lead to a colour report. The constructor runs both paths once, so text and colour are
 * right before any signal arrives.
 */
#include "Kelvo/Views/MenuBar/MenuBarPanelStandIn.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Kelvo/Services/MenuBar/MenuBarLabelModel.hpp"
#include "Kelvo/Views/MenuBar/MenuBarTexts.hpp"

namespace kelvo {

// The panel keeps a reference to `labels`, which must therefore outlive it, while the actions are
// moved in and owned.
MenuBarPanelStandIn::MenuBarPanelStandIn(const MenuBarLabelModel& labels, Actions actions, QWidget* parent)
    : QWidget(parent), labels_(labels), actions_(std::move(actions)), text_(new QLabel(this)) {
    setObjectName(QStringLiteral("menuBarPanelStandIn"));
    setMinimumWidth(minimumPanelWidth);
    text_->setObjectName(QStringLiteral("labelText"));
    text_->setAlignment(Qt::AlignCenter);
    text_->setMinimumHeight(minimumLabelHeight);
    auto* openWindow = new QPushButton(QString::fromUtf8(MenuBarTexts::openWindowButton), this);
    openWindow->setObjectName(QStringLiteral("openWindow"));
    openWindow->setFlat(true);
    auto* quit = new QPushButton(QString::fromUtf8(MenuBarTexts::quitButton), this);
    quit->setObjectName(QStringLiteral("quit"));
    quit->setFlat(true);
    connect(openWindow, &QPushButton::clicked, this, [this] {
        // Each action may be left empty, and calling an empty std::function would throw.
        if (actions_.showMain) actions_.showMain();
    });
    connect(quit, &QPushButton::clicked, this, [this] {
        if (actions_.quit) actions_.quit();
    });

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(footerHorizontalMargin, footerVerticalMargin, footerHorizontalMargin,
                               footerVerticalMargin);
    footer->addWidget(openWindow);
    footer->addStretch();
    footer->addWidget(quit);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text_);
    layout->addLayout(footer);

    connect(&labels_, &MenuBarLabelModel::stateChanged, this, &MenuBarPanelStandIn::showLabel);
    showLabel();
    // reported_ starts as an invalid colour, which differs from a valid window colour, so this
    // first call reports.
    reportBackground();
}

void MenuBarPanelStandIn::showLabel() {
    // The presentation can be absent, and the fixed fallback text then keeps the label from being
    // blank.
    const auto& presentation = labels_.state().presentation;
    text_->setText(presentation ? QString::fromStdString(presentation->labelText())
                                : QString::fromUtf8(MenuBarTexts::fallbackLabel));
}

void MenuBarPanelStandIn::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The window colour comes from the palette, so other kinds of change are of no interest here.
    if (event->type() == QEvent::PaletteChange) reportBackground();
}

void MenuBarPanelStandIn::reportBackground() {
    const QColor color = palette().color(QPalette::Window);
    // A palette change can leave the window colour as it was; the listener hears only of a
    // different one.
    if (color == reported_) return;
    // Stored before the callback, so a report that leads back here with the same colour stops at
    // the check above.
    reported_ = color;
    if (actions_.onBackgroundChange) actions_.onBackgroundChange(color);
}

QWidget* makeMenuBarPanelStandIn(const MenuBarController::PanelContext& context) {
    // Created without a parent, so whoever receives the widget has to place or delete it.
    return new MenuBarPanelStandIn(
        context.labels,
        {.showMain = context.showMain, .quit = context.quit, .onBackgroundChange = context.onBackgroundChange});
}

}  // namespace kelvo
