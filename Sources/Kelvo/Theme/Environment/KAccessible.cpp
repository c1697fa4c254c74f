/*
 * Gives kit controls their own accessible interface. A control registers the factory when built;
 * when Qt asks about an object, the factory wraps it if it is a widget that is also a
 * KAccessibleElement. The role is read once, at wrapping, while selection and checked state are
 * read at each query.
 */
#include "Kelvo/Theme/Environment/KAccessible.hpp"

#include <mutex>

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QWidget>

namespace kelvo {
namespace {

class KAccessibleControl : public QAccessibleWidget {
public:
    KAccessibleControl(QWidget* widget, const KAccessibleElement& element)
        : QAccessibleWidget(widget, element.accessibleRole()), element_(element) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget()); button && button->isCheckable()) {
            state.checkable = true;
            state.checked = button->isChecked();
        }
        if (element_.accessibleSelected()) {
            state.selectable = true;
            state.selected = true;
        }
        return state;
    }

    // An empty accessible name is reported as empty, without Qt's fallback to a window title or
    // buddy label.
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) return widget()->accessibleName();
        return QAccessibleWidget::text(kind);
    }

    QStringList actionNames() const override {
        const auto* button = qobject_cast<const QAbstractButton*>(widget());
        if (!button || !button->isEnabled()) return QAccessibleWidget::actionNames();
        return {button->isCheckable() ? toggleAction() : pressAction()};
    }

    void doAction(const QString& action) override {
        auto* button = qobject_cast<QAbstractButton*>(widget());
        if (button && button->isEnabled() && (action == pressAction() || action == toggleAction())) {
            // click() runs the same signals and toggling as a user's click, so a checkable button
            // needs no separate path.
            button->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    const KAccessibleElement& element_;
};

QAccessibleInterface* kitFactory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) return nullptr;
    if (const auto* element = dynamic_cast<const KAccessibleElement*>(widget)) {
        return new KAccessibleControl(widget, *element);
    }
    // Null lets Qt go on to its other factories, so ordinary widgets keep their standard
    // interface.
    return nullptr;
}

}  // namespace

void KAccessibleElement::registerFactory() {
    static std::once_flag once;
    std::call_once(once, [] { QAccessible::installFactory(kitFactory); });
}

}  // namespace kelvo
