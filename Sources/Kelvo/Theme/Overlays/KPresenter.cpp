/*
 * Ties an overlay to its presenting widget: an event filter starts the subclass's refresh() at the
 * first show, push() hands the entry to the store found through the widget's environment, and
 * dismissCurrent() takes it back.
 */
#include "Kelvo/Theme/Overlays/KPresenter.hpp"

#include <QEvent>

#include "Kelvo/Theme/Environment/KEnv.hpp"

namespace kelvo {

KPresenter::KPresenter(QWidget* presenter) : QObject(presenter), presenter_(presenter) {
    presenter->installEventFilter(this);
}

KPresenter::~KPresenter() {
    // The binding's reset below must not come back into a presenter that is half gone.
    QObject::disconnect(bindingChange_);
    dismissCurrent();
}

void KPresenter::begin(QMetaObject::Connection bindingChange) {
    bindingChange_ = bindingChange;
    // A widget that is already visible has had its first Show event, so the refresh must happen
    // here; being virtual, it needs the subclass's members constructed.
    if (presenter_->isVisible()) {
        shown_ = true;
        refresh();
    }
}

KOverlayStore* KPresenter::store() const {
    KOverlayStore* store = KEnv::of(presenter_).overlayStore;
    if (!store) qWarning("kelvo: an overlay was asked for where no overlay host lies above the view");
    return store;
}

std::optional<UUID> KPresenter::parentID() const { return KEnv::of(presenter_).overlayID; }

void KPresenter::dismissCurrent() {
    // Goes to the store of the last push, whatever the environment names now; the QPointer is null
    // if that store died first.
    if (id_ && usedStore_) usedStore_->dismiss(*id_);
}

bool KPresenter::push(QString title, QWidget* content, std::function<void()> onDismiss, std::function<QRectF()> anchor) {
    KOverlayStore* target = store();
    if (!target) {
        delete content;
        return false;
    }
    usedStore_ = target;
    return target->present({*id_, parentID(), std::move(title), content, std::move(onDismiss), std::move(anchor)});
}

bool KPresenter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == presenter_) {
        if (event->type() == QEvent::Show && !shown_) {
            shown_ = true;
            refresh();
        } else if (event->type() == QEvent::Hide && shown_ && !presenter_->isVisibleTo(presenter_->window())) {
            // shown_ stays true, so showing the widget again does not by itself refresh.
            dismissCurrent();
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kelvo
