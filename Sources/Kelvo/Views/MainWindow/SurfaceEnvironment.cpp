#include "Kelvo/Views/MainWindow/SurfaceEnvironment.hpp"

#include <QEvent>

#include "Kelvo/Services/Shell/AppSurface.hpp"
#include "Kelvo/Services/Shell/AppTimeZone.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"

namespace kelvo {
namespace {

// Overlay panels are windows of their own that take their look from the window they stand over,
// not from the surface inside it; so the surface's window carries the same environment, installed
// again whenever the surface moves into a window.
class WindowFollower : public QObject {
public:
    WindowFollower(QWidget& surface, std::function<void()> install)
        : QObject(&surface), install_(std::move(install)) {
        surface.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ParentChange) install_();
        return false;
    }

private:
    std::function<void()> install_;
};

}  // namespace

void followSurface(AppSurface& surface, std::function<std::optional<QImage>(const std::string& fileName)> iconImage) {
    const auto install = [&surface, iconImage = std::move(iconImage)] {
        KEnv env;
        env.theme = surface.resolution().theme;
        env.dark = surface.resolution().isDark();
        env.timeZone = [] { return AppTimeZone::current(); };
        env.iconImage = iconImage;
        if (QWidget* window = surface.window(); window != &surface) KEnv::install(window, env);
        KEnv::install(&surface, std::move(env));
    };
    install();
    QObject::connect(&surface, &AppSurface::resolutionChanged, &surface, install);
    new WindowFollower(surface, install);
}

}  // namespace kelvo
