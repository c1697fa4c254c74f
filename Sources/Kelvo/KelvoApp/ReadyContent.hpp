#pragma once

#include <QWidget>

#include "Kelvo/Services/Shell/AppRouter.hpp"
#include "Kelvo/Services/Shell/MainWindowController.hpp"

namespace kelvo {

// The main window's content once the gate is ready: the days inside the overlay host, so sheets,
// popovers and the router's error alert "操作未完成" float above them, inside the themed surface.
QWidget* makeReadyContent(QWidget* days, AppRouter& router, MainWindowController& windows);

}  // namespace kelvo
