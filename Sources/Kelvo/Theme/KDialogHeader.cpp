/*
 * Lays out a title that takes all spare width beside a close button at its own size.
 */
#include "Kelvo/Theme/KDialogHeader.hpp"

#include <QHBoxLayout>

#include "Kelvo/Theme/KEnv.hpp"
#include "Kelvo/Theme/KIconButton.hpp"

namespace kelvo {

KDialogHeader::KDialogHeader(const QString& closeLabel, QWidget* title, QWidget* parent)
    : QWidget(parent), title_(title), close_(new KIconButton("xmark", closeLabel, closeHitSize, this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->addWidget(title, 1, Qt::AlignVCenter);
    layout->addWidget(close_, 0, Qt::AlignVCenter);
    // The environment is looked up at the click, not at construction, so the header may be built
    // before it is placed in its overlay.
    connect(close_, &QAbstractButton::clicked, this, [this] { KEnv::of(this).dismiss(); });
}

}  // namespace kelvo
