#pragma once

#include <optional>

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "Kelvo/Theme/Overlays/KOverlayStore.hpp"

namespace kelvo {

// What every way of opening an overlay from a widget shares: it lives as a child of the presenting
// widget, acts on its binding from the widget's first show on, and dismisses its overlay when the
// widget goes away (destroyed, or hidden while its window stays up; the window's own hiding, as on
// the return to the tray, keeps the overlays).
class KPresenter : public QObject {
    Q_OBJECT

public:
    explicit KPresenter(QWidget* presenter);
    ~KPresenter() override;

    // The overlay this presenter opened last; none before its first.
    const std::optional<UUID>& id() const { return id_; }

protected:
    // The binding's value now, applied to the stack.
    virtual void refresh() = 0;
    // Call at the end of the subclass's constructor, with the binding's subscription.
    void begin(QMetaObject::Connection bindingChange);

    QWidget* presenter() const { return presenter_; }
    KOverlayStore* store() const;
    std::optional<UUID> parentID() const;
    void dismissCurrent();
    // Pushes the entry under `id_`; false when refused.
    bool push(QString title, QWidget* content, std::function<void()> onDismiss, std::function<QRectF()> anchor = {});

    std::optional<UUID> id_;

private:
    bool eventFilter(QObject* watched, QEvent* event) override;

    QWidget* presenter_;
    QPointer<KOverlayStore> usedStore_;
    QMetaObject::Connection bindingChange_;
    bool shown_ = false;
};

}  // namespace kelvo
