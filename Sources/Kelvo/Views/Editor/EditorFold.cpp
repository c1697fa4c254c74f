/*
 * Builds a header, a content column and a divider, and shows or hides the column from a flag it
 * keeps no copy of. A click only passes the wanted state to setOpen; the view moves when refresh()
 * reads the flag again, so the owner must call that after a change.
 */
#include "Kelvo/Views/Editor/EditorFold.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Kelvo/Theme/Controls/KPlainButton.hpp"
#include "Kelvo/Theme/Controls/KSymbolImage.hpp"
#include "Kelvo/Theme/Text/KText.hpp"
#include "Kelvo/Theme/Containers/KDivider.hpp"
#include "Kelvo/Views/Editor/EditorTexts.hpp"

namespace kelvo {

EditorFold::EditorFold(const QString& title, std::function<bool()> isOpen, std::function<void(bool)> setOpen,
                       QWidget* parent)
    : QWidget(parent), isOpen_(std::move(isOpen)), header_(new KPlainButton), content_(new QWidget) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);

    auto* face = new QWidget;
    auto* row = new QHBoxLayout(face);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new KText(title, titlePoints, QFont::Normal, ThemeColorSlot::textSecondary), 1);
    chevronUp_ = new KSymbolImage("chevron.up", chevronPoints, false, ThemeColorSlot::textSecondary);
    chevronDown_ = new KSymbolImage("chevron.down", chevronPoints, false, ThemeColorSlot::textSecondary);
    row->addWidget(chevronUp_);
    row->addWidget(chevronDown_);
    header_->setContent(face);
    header_->setAccessibleName(title);
    header_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The flag is read at the click, so the request is the opposite of the state at that moment.
    connect(header_, &QAbstractButton::clicked, this, [this, setOpen = std::move(setOpen)] { setOpen(!isOpen_()); });
    layout->addWidget(header_);

    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(contentSpacing);
    layout->addWidget(content_);
    layout->addWidget(new KDivider);
    refresh();
}

void EditorFold::refresh() {
    const bool open = isOpen_();
    chevronUp_->setVisible(open);
    chevronDown_->setVisible(!open);
    // An empty column stays hidden even when open, since a visible one would add the layout's
    // spacing around nothing. Fields added after construction need another refresh() to appear,
    // because the constructor's own call finds a count of 0.
    content_->setVisible(open && content_->layout()->count() > 0);
    header_->setAccessibleDescription(QString::fromUtf8(open ? EditorTexts::foldExpanded : EditorTexts::foldCollapsed));
}

}  // namespace kelvo
