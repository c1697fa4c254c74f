#include "Kelvo/Theme/Environment/KEnv.hpp"

#include <QEvent>
#include <QObject>
#include <QWidget>

#include "Kelvo/Theme/Environment/KFocusRing.hpp"

namespace kelvo {
namespace {

constexpr const char* holderName = "kelvo-env";

// Holds a root's value as a hidden child object, so it goes with the root.
class KEnvHolder : public QObject {
public:
    KEnvHolder(QWidget* root, KEnv env) : QObject(root), env(std::move(env)) { setObjectName(holderName); }
    KEnv env;
    std::function<void(KEnv&)> derive;

    // A derived root moved under another parent takes that parent's value.
    bool eventFilter(QObject* watched, QEvent* event) override;
};

KEnvHolder* holderOf(const QWidget* widget) {
    for (QObject* child : widget->children()) {
        if (child->objectName() == QLatin1String(holderName)) return static_cast<KEnvHolder*>(child);
    }
    return nullptr;
}

bool sameLook(const KEnv& a, const KEnv& b) {
    return a.theme == b.theme && a.dark == b.dark && a.reduceMotion == b.reduceMotion;
}

// Only sizes and radii move the layout; colours need a repaint alone.
bool sameMeasures(const KEnv& a, const KEnv& b) {
    return a.theme.fontScale == b.theme.fontScale && a.theme.cornerRadiusSmall == b.theme.cornerRadiusSmall &&
           a.theme.cornerRadiusLarge == b.theme.cornerRadiusLarge;
}

// Every widget below the root that reads this root's value sizes itself anew; a nested root keeps
// its own.
void remeasure(QWidget* widget) {
    widget->updateGeometry();
    for (QObject* child : widget->children()) {
        auto* childWidget = qobject_cast<QWidget*>(child);
        if (childWidget && !holderOf(childWidget)) remeasure(childWidget);
    }
}

KEnv derivedValue(const QWidget* root, const std::function<void(KEnv&)>& adjust) {
    KEnv env = KEnv::of(root->parentWidget());
    adjust(env);
    return env;
}

// Derived roots below follow the new value; panels are child windows, so they are reached too.
void refreshDerived(QWidget* widget) {
    for (QObject* child : widget->children()) {
        auto* childWidget = qobject_cast<QWidget*>(child);
        if (!childWidget) continue;
        KEnvHolder* holder = holderOf(childWidget);
        if (holder && holder->derive) {
            KEnv::install(childWidget, derivedValue(childWidget, holder->derive));
        } else if (!holder) {
            refreshDerived(childWidget);
        }
    }
}

}  // namespace

bool KEnvHolder::eventFilter(QObject* watched, QEvent* event) {
    if (derive && event->type() == QEvent::ParentChange) {
        auto* root = static_cast<QWidget*>(watched);
        KEnv::install(root, derivedValue(root, derive));
    }
    return false;
}

void KEnv::derive(QWidget* root, std::function<void(KEnv&)> adjust) {
    KEnv value = derivedValue(root, adjust);
    install(root, std::move(value));
    KEnvHolder* holder = holderOf(root);
    if (!holder->derive) root->installEventFilter(holder);
    holder->derive = std::move(adjust);
}

void KEnv::install(QWidget* root, KEnv env) {
    KFocusRing::install();
    const KEnv& before = of(root);
    const bool changed = !sameLook(before, env);
    const bool measuresChanged = !sameMeasures(before, env);
    if (KEnvHolder* holder = holderOf(root)) {
        holder->env = std::move(env);
    } else {
        new KEnvHolder(root, std::move(env));
    }
    if (measuresChanged) remeasure(root);
    // The root's repaint repaints everything drawn over it, each widget once; updating every widget
    // as well would paint them twice.
    if (changed) root->update();
    refreshDerived(root);
}

const KEnv& KEnv::of(const QWidget* widget) {
    for (; widget; widget = widget->parentWidget()) {
        if (const KEnvHolder* holder = holderOf(widget)) return holder->env;
    }
    return outside();
}

const KEnv& KEnv::outside() {
    static const KEnv value;
    return value;
}

}  // namespace kelvo
