/*
 * Builds popovers and alerts on top of `kSheet` by handing it a factory that wraps the caller's
 * content in the matching body widget. The caller's callbacks run inside that factory, not when
 * the modifier is called, so an alert's message and buttons reflect the state at that moment.
 */
#include "Kelvo/Theme/Overlays/KOverlayModifiers.hpp"

#include "Kelvo/Theme/Overlays/KAlertContent.hpp"
#include "Kelvo/Theme/Overlays/KPopoverContent.hpp"

namespace kelvo {

KPresentation* kPopover(QWidget* presenter, KBinding<bool> isPresented, QString title, bool headerInContent,
                        qreal headerLeadingInset, std::function<QWidget*()> content) {
    KPresentation* presentation =
        kSheet(presenter, std::move(isPresented), title,
               [title, headerInContent, headerLeadingInset, content = std::move(content)]() -> QWidget* {
                   // The flag is inverted: content that draws its own header gets a body without
                   // one.
                   return new KPopoverContent(title, !headerInContent, headerLeadingInset, content());
               });
    presentation->openBesidePresenter();
    return presentation;
}

KPresentation* kAlert(QWidget* presenter, QString title, KBinding<bool> isPresented,
                      std::function<QList<KDialogButton*>()> actions, std::function<QString()> message) {
    return kSheet(presenter, std::move(isPresented), title,
                  [title, actions = std::move(actions), message = std::move(message)]() -> QWidget* {
                      return new KAlertContent(title, actions(), message());
                  });
}

}  // namespace kelvo
