/*
 * Places a title and a close button in one row without margins, the title taking the width that is
 * left.
 */
#include "Kelvo/Theme/Overlays/KDialogHeader.hpp"

#include <QHBoxLayout>

#include "Kelvo/Theme/Controls/KIconButton.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"

namespace kelvo {

KDialogHeader::KDialogHeader(const QString& closeLabel, QWidget* title, QWidget* parent)
    : QWidget(parent), title_(title), close_(new KIconButton("xmark", closeLabel, closeHitSize, this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->addWidget(title, 1, Qt::AlignVCenter);
    layout->addWidget(close_, 0, Qt::AlignVCenter);
    // Reads the environment when clicked, because the panel gets its dismiss function only after
    // its content, this header included, has been put in.
    connect(close_, &QAbstractButton::clicked, this, [this] { KEnv::of(this).dismiss(); });
}

}  // namespace kelvo
