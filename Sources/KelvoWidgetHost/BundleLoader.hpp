#pragma once

#include <memory>
#include <vector>

#include <QPluginLoader>
#include <QString>
#include <QStringList>

#include "KelvoWidgets/Contract/WidgetBundle.hpp"

namespace kelvo {

// The widget bundles found as plug-ins: from KELVO_WIDGET_PLUGIN_PATH (folders joined with ":"),
// else the build tree's folder beside the program, else the installed folder.
class BundleLoader {
public:
    static QStringList searchFolders();

    void load(const QStringList& folders);
    const std::vector<WidgetBundle*>& bundles() const { return bundles_; }
    WidgetBundle* bundle(const QString& identifier) const;

private:
    std::vector<std::unique_ptr<QPluginLoader>> loaders_;
    std::vector<WidgetBundle*> bundles_;
};

}  // namespace kelvo
