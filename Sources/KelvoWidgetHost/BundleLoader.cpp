/*
 * Finds widget plug-ins in folders and keeps the bundles they provide. `searchFolders` picks the
 * folders, `load` opens matching libraries there, and `bundle` looks one up by identifier, also
 * serving `load` as its duplicate check.
 */
#include "BundleLoader.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace kelvo {

QStringList BundleLoader::searchFolders() {
    const QString configured = qEnvironmentVariable("KELVO_WIDGET_PLUGIN_PATH");
    // An empty variable counts as unset. Empty parts are dropped, so "a::b" gives two folders.
    if (!configured.isEmpty()) return configured.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    const QDir program(QCoreApplication::applicationDirPath());
    const QString buildTree = program.absoluteFilePath(QStringLiteral("../../widget-plugins"));
    if (QFileInfo(buildTree).isDir()) return {QDir::cleanPath(buildTree)};
    return {QDir::cleanPath(program.absoluteFilePath(QStringLiteral("../lib/kelvo/widget-plugins")))};
}

void BundleLoader::load(const QStringList& folders) {
    for (const QString& folder : folders) {
        const QDir directory(folder);
        for (const QFileInfo& file : directory.entryInfoList({QStringLiteral("*.so")}, QDir::Files, QDir::Name)) {
            auto loader = std::make_unique<QPluginLoader>(file.absoluteFilePath());
            // The metadata is readable without loading the library, so plug-ins of another
            // interface are passed over before `instance()` runs their code.
            if (loader->metaData().value(QStringLiteral("IID")).toString() != QLatin1String(KelvoWidgetBundle_iid)) continue;
            auto* bundle = qobject_cast<WidgetBundle*>(loader->instance());
            // The first bundle with an identifier wins, by folder order and then file name.
            if (!bundle || this->bundle(bundle->bundleIdentifier())) continue;
            bundles_.push_back(bundle);
            loaders_.push_back(std::move(loader));
        }
    }
}

WidgetBundle* BundleLoader::bundle(const QString& identifier) const {
    for (WidgetBundle* bundle : bundles_) {
        if (bundle->bundleIdentifier() == identifier) return bundle;
    }
    return nullptr;
}

}  // namespace kelvo
