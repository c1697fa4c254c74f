/*
 * Builds a small panel with the tray item's current text above two buttons, and keeps the text in
 * step with the label model. Button clicks and changes of the window colour leave through the
 * callbacks in Actions, of which any may be empty.
 */
#include "Kelvo/Services/MenuBarPanelPlaceholder.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Kelvo/Services/MenuBarLabelModel.hpp"

namespace kelvo {

// The model is kept by reference and must outlive the widget.
MenuBarPanelPlaceholder::MenuBarPanelPlaceholder(const MenuBarLabelModel& labels, Actions actions, QWidget* parent)
    : QWidget(parent), labels_(labels), actions_(std::move(actions)), text_(new QLabel(this)) {
    setObjectName(QStringLiteral("menuBarPanelPlaceholder"));
    setMinimumWidth(320);
    text_->setObjectName(QStringLiteral("labelText"));
    text_->setAlignment(Qt::AlignCenter);
    text_->setMinimumHeight(72);
    auto* openWindow = new QPushButton(QStringLiteral("打开主窗口"), this);
    openWindow->setObjectName(QStringLiteral("openWindow"));
    openWindow->setFlat(true);
    auto* quit = new QPushButton(QStringLiteral("完全退出Kelvo"), this);
    quit->setObjectName(QStringLiteral("quit"));
    quit->setFlat(true);
    connect(openWindow, &QPushButton::clicked, this, [this] {
        if (actions_.showMain) actions_.showMain();
    });
    connect(quit, &QPushButton::clicked, this, [this] {
        if (actions_.quit) actions_.quit();
    });

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(18, 12, 18, 12);
    footer->addWidget(openWindow);
    footer->addStretch();
    footer->addWidget(quit);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text_);
    layout->addLayout(footer);

    connect(&labels_, &MenuBarLabelModel::stateChanged, this, &MenuBarPanelPlaceholder::showLabel);
    // The signal covers only later changes, so the current state is shown once by hand.
    showLabel();
    // `reported_` is still an invalid colour here, so the first valid window colour counts as a
    // change and reaches the owner at once.
    reportBackground();
}

void MenuBarPanelPlaceholder::showLabel() {
    const auto& presentation = labels_.state().presentation;
    text_->setText(presentation ? QString::fromStdString(presentation->labelText()) : QStringLiteral("Kelvo"));
}

void MenuBarPanelPlaceholder::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A palette change need not touch the window colour; reportBackground compares and drops those
    // that do not.
    if (event->type() == QEvent::PaletteChange) reportBackground();
}

void MenuBarPanelPlaceholder::reportBackground() {
    const QColor color = palette().color(QPalette::Window);
    if (color == reported_) return;
    // Remembered before the callback runs, so a palette event raised from within it with the same
    // colour is not reported again.
    reported_ = color;
    if (actions_.onBackgroundChange) actions_.onBackgroundChange(color);
}

}  // namespace kelvo
