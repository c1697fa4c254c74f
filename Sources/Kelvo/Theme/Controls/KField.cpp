/*
 * Stacks a new section header above the given content; adding both to the layout makes them
 * children of the field, which then deletes them with itself.
 */
#include "Kelvo/Theme/Controls/KField.hpp"

#include <QVBoxLayout>

#include "Kelvo/Theme/Controls/KSectionHeader.hpp"

namespace kelvo {

KField::KField(const QString& title, QWidget* content, QWidget* parent)
    : QWidget(parent), header_(new KSectionHeader(title)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->addWidget(header_, 0, Qt::AlignLeft);
    layout->addWidget(content, 0, Qt::AlignLeft);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

}  // namespace kelvo
