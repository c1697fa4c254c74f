/*
 * Fills the base bundle's identity from three compile-time macros; the app group is always set,
 * never nullopt.
 */
#include "KelvoWidgets/Plugin/KelvoWidgetsPlugin.hpp"

namespace kelvo::widgets {

KelvoWidgetsPlugin::KelvoWidgetsPlugin()
    : KelvoWidgetBundle({KELVO_WIDGETS_BUNDLE_IDENTIFIER, std::string(KELVO_WIDGETS_APP_GROUP),
                         KELVO_WIDGETS_DISPLAY_NAME},
                        WidgetThemeFiles::bundled()) {}

}  // namespace kelvo::widgets
