#include "Kelvo/Views/MainWindow/RouterErrorAlert.hpp"

#include <QPointer>

#include "Kelvo/Theme/Overlays/KOverlayModifiers.hpp"

namespace kelvo {

void presentRouterErrors(QWidget* presenter, AppRouter& router) {
    QPointer<AppRouter> source = &router;
    const auto shown = KBinding<bool>::property(
        &router, [source] { return source && source->error().has_value(); },
        [source](const bool& value) {
            if (!value && source) source->setError(std::nullopt);
        },
        &AppRouter::errorChanged);
    kAlert(presenter, QStringLiteral("操作未完成"), shown,
           [source] {
               auto* ok = new KDialogButton(QStringLiteral("好"));
               ok->setDefault(true);
               QObject::connect(ok, &QAbstractButton::clicked, ok, [source] {
                   if (source) source->setError(std::nullopt);
               });
               return QList<KDialogButton*>{ok};
           },
           [source] { return source && source->error() ? *source->error() : QString(); });
}

}  // namespace kelvo
