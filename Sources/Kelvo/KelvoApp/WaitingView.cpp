/*
 * Lays out the centred waiting screen, with stretches above and below, and leads its one button to
 * the gate's openOffline(); the view itself keeps no state.
 */
#include "Kelvo/KelvoApp/WaitingView.hpp"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvo {

WaitingView::WaitingView(StartupGate& gate, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("waitingView"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(14);
    layout->addStretch();
    auto* busy = new QProgressBar;
    // An equal minimum and maximum turns QProgressBar into a moving busy indicator, as the length
    // of the wait is not known.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedWidth(160);
    layout->addWidget(busy, 0, Qt::AlignHCenter);
    auto* sentence = new QLabel(QStringLiteral("正在确认数据与账号…"));
    layout->addWidget(sentence, 0, Qt::AlignHCenter);
    auto* openOffline = new QPushButton(QStringLiteral("先以本地副本打开"));
    openOffline->setObjectName(QStringLiteral("openOfflineButton"));
    layout->addWidget(openOffline, 0, Qt::AlignHCenter);
    layout->addStretch();
    connect(openOffline, &QPushButton::clicked, &gate, &StartupGate::openOffline);
}

}  // namespace kelvo
