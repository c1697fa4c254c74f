#pragma once

#include <QWidget>

namespace kelvo {

// A view that has not been built yet: its title and, inside an overlay, a close button.
class StandInView : public QWidget {
    Q_OBJECT

public:
    explicit StandInView(const QString& title, QWidget* parent = nullptr);
};

}  // namespace kelvo
