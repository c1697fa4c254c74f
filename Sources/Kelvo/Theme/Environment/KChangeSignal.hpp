#pragma once

#include <QObject>

namespace kelvo {

// The change notice of a `KState`: templates cannot carry signals of their own.
class KChangeSignal : public QObject {
    Q_OBJECT

signals:
    void changed();
};

}  // namespace kelvo
