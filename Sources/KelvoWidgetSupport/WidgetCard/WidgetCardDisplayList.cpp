#include "KelvoWidgetSupport/WidgetCard/WidgetCardDisplayList.hpp"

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
};

}  // namespace

void WidgetCardDisplayList::append(const WidgetCardDisplayList& other, const QPointF& offset) {
    for (Item item : other.items) {
        std::visit(Mover{offset}, item);
        items.push_back(std::move(item));
    }
}

}  // namespace kelvo
