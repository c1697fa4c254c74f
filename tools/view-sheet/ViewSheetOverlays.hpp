#pragma once

#include <QString>

namespace kelvo::viewsheet {

// The main window with an alert, with a popover holding an open menu field, and with an action menu:
// each panel painted at its screen position over the grabbed window, light and dark. On a real X
// server the whole screen of the last scene is saved as well.
void renderOverlays(const QString& folder);

}  // namespace kelvo::viewsheet
