#pragma once

#include <QWidget>

#include "Kelvo/KelvoApp/StartupGate.hpp"

namespace kelvo {

// What the main window shows until the gate is ready: a busy indicator, the sentence and the way
// to open the local copy at once. Drawn with the platform's own look, not the theme.
class WaitingView : public QWidget {
    Q_OBJECT

public:
    explicit WaitingView(StartupGate& gate, QWidget* parent = nullptr);
};

}  // namespace kelvo
