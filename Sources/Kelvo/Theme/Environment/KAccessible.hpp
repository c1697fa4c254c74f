#pragma once

#include <QAccessible>

namespace kelvo {

// A kit control that tells assistive technology what it is, where Qt's own reading of the widget
// class would be wrong (a switch row is a check box, a pill can be the selected one).
class KAccessibleElement {
public:
    virtual ~KAccessibleElement() = default;
    virtual QAccessible::Role accessibleRole() const = 0;
    virtual bool accessibleSelected() const { return false; }

    // Registers the kit's interface factory once; every such control calls it when built.
    static void registerFactory();
};

}  // namespace kelvo
