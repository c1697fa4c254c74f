#pragma once

#include <QWidget>

#include "Kelvo/Services/Shell/AppRouter.hpp"

namespace kelvo {

// The main window's alert "操作未完成": shown while the router holds an error, with that sentence
// and the one button "好"; closing it in any way clears the error.
void presentRouterErrors(QWidget* presenter, AppRouter& router);

}  // namespace kelvo
