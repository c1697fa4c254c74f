/*
 * Combines card parts that were laid out from their own top-left corners. Appending copies a
 * part's items and shifts every position in them, while wrapping puts accessibility markers around
 * what the list already holds.
 */
#include "KelvoWidgetSupport/WidgetCard/WidgetCardDisplayList.hpp"

#include <utility>

namespace kelvo {
namespace {

struct Mover {
    QPointF offset;

    void operator()(WidgetCardDisplayList::Text& text) const { text.origin += offset; }
    void operator()(WidgetCardDisplayList::Image& image) const { image.target.translate(offset); }
    void operator()(WidgetCardDisplayList::Glyph& glyph) const { glyph.rect.translate(offset); }
    void operator()(WidgetCardDisplayList::Arc& arc) const { arc.centre += offset; }
    void operator()(WidgetCardDisplayList::Capsule& capsule) const { capsule.rect.translate(offset); }
    void operator()(WidgetCardDisplayList::Clip& clip) const { clip.rect.translate(offset); }
    void operator()(WidgetCardDisplayList::EndClip&) const {}
    void operator()(WidgetCardDisplayList::Link& link) const { link.rect.translate(offset); }
    void operator()(WidgetCardDisplayList::AccessibilityElement& element) const { element.rect.translate(offset); }
    void operator()(WidgetCardDisplayList::EndAccessibilityElement&) const {}
};

}  // namespace

// Leaves `size` alone, so the caller sets it. `other` must be another list, because growing
// `items` would invalidate the loop over it.
void WidgetCardDisplayList::append(const WidgetCardDisplayList& other, const QPointF& offset) {
    for (Item item : other.items) {
        std::visit(Mover{offset}, item);
        items.push_back(std::move(item));
    }
}

void WidgetCardDisplayList::makeAccessibilityElement(std::optional<QString> label,
                                                     AccessibilityElement::Children children) {
    // The opening marker goes first so that it encloses all items. Its rectangle is taken from
    // `size` now, so set that before calling.
    items.insert(items.begin(), AccessibilityElement{QRectF(QPointF(0, 0), size), std::move(label), children});
    items.emplace_back(EndAccessibilityElement{});
}

}  // namespace kelvo
