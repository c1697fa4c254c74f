/*
 * Ties an alert to the router's error through a boolean binding: errorChanged makes it read again,
 * and writing false clears the error.
 */
#include "Kelvo/Views/MainWindow/RouterErrorAlert.hpp"

#include <QPointer>

#include "Kelvo/Theme/Overlays/KOverlayModifiers.hpp"
#include "Kelvo/Views/MainWindow/MainWindowTexts.hpp"

namespace kelvo {

void presentRouterErrors(QWidget* presenter, AppRouter& router) {
    // The closures may outlive the router; the pointer then turns null, so they read no error and
    // write nothing.
    QPointer<AppRouter> source = &router;
    const auto shown = KBinding<bool>::property(
        &router, [source] { return source && source->error().has_value(); },
        [source](const bool& value) {
            // Only false is acted on, since a bare true carries no sentence to show.
            if (!value && source) source->setError(std::nullopt);
        },
        &AppRouter::errorChanged);
    kAlert(presenter, QString::fromUtf8(MainWindowTexts::routerErrorTitle), shown,
           [source] {
               auto* ok = new KDialogButton(QString::fromUtf8(MainWindowTexts::okButton));
               ok->setDefault(true);
               QObject::connect(ok, &QAbstractButton::clicked, ok, [source] {
                   if (source) source->setError(std::nullopt);
               });
               return QList<KDialogButton*>{ok};
           },
           [source] { return source && source->error() ? *source->error() : QString(); });
}

}  // namespace kelvo
