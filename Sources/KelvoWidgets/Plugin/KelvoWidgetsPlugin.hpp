#pragma once

#include <QObject>

#include "KelvoWidgets/Contract/WidgetBundle.hpp"
#include "KelvoWidgets/Plugin/KelvoWidgetBundle.hpp"

namespace kelvo::widgets {

// The plug-in's factory: the bundle with this build's identity and the theme files compiled in.
class KelvoWidgetsPlugin : public QObject, public KelvoWidgetBundle {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KelvoWidgetBundle_iid FILE "KelvoWidgetsMetadata.json")
    Q_INTERFACES(kelvo::WidgetBundle)

public:
    KelvoWidgetsPlugin();
};

}  // namespace kelvo::widgets
