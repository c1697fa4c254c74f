#include "Kelvo/Theme/Overlays/KPresentation.hpp"

namespace kelvo {

KPresentation::KPresentation(QWidget* presenter, KBinding<bool> isPresented, QString title,
                             std::function<QWidget*()> content)
    : KPresenter(presenter), isPresented_(std::move(isPresented)), title_(std::move(title)), content_(std::move(content)) {
    id_ = UUID::random();
    begin(isPresented_.onChange(this, [this] { refresh(); }));
}

void KPresentation::refresh() {
    if (!isPresented_.get()) {
        dismissCurrent();
        return;
    }
    KOverlayStore* target = store();
    if (target && target->contains(*id_)) return;
    KBinding<bool> binding = isPresented_;
    if (!push(title_, content_(), [binding] { binding.set(false); })) isPresented_.set(false);
}

KPresentation* kSheet(QWidget* presenter, KBinding<bool> isPresented, QString title, std::function<QWidget*()> content) {
    return new KPresentation(presenter, std::move(isPresented), std::move(title), std::move(content));
}

}  // namespace kelvo
