/*
 * Turns changes of a Boolean binding into pushes and dismissals on the overlay store: the
 * constructor subscribes, and refresh() acts on the binding's current value.
 */
#include "Kelvo/Theme/Overlays/KPresentation.hpp"

#include <QPointer>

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
    // A repeated true while the overlay is up stops here, so content_() does not build a second
    // widget.
    if (target && target->contains(*id_)) return;
    // Captured by value, so the dismissal callback does not depend on this presenter.
    KBinding<bool> binding = isPresented_;
    std::function<QRectF()> anchor;
    if (besidePresenter_) {
        // A QPointer, so once the widget is deleted the anchor yields an empty rectangle.
        anchor = [widget = QPointer<QWidget>(presenter())] {
            return widget ? QRectF(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size())) : QRectF();
        };
    }
    if (!push(title_, content_(), [binding] { binding.set(false); }, std::move(anchor))) isPresented_.set(false);
}

KPresentation* kSheet(QWidget* presenter, KBinding<bool> isPresented, QString title, std::function<QWidget*()> content) {
    return new KPresentation(presenter, std::move(isPresented), std::move(title), std::move(content));
}

}  // namespace kelvo
