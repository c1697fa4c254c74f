/*
 * Converts the placed widgets to and from a JSON file with one "widgets" array. Loading is
 * lenient: a missing, oversized or unparsable file gives an empty list, and an incomplete entry is
 * dropped without losing the others. Saving replaces the whole file, so the caller must pass the
 * full list each time. The family names are part of the file format, and both directions go
 * through familyName.
 */
#include "WidgetPlacement.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

namespace kelvo {
namespace {

constexpr qint64 sizeLimit = 4 * 1024 * 1024;

}  // namespace

QString familyName(WidgetBundle::Family family) {
    switch (family) {
    case WidgetBundle::Family::small: return QStringLiteral("small");
    case WidgetBundle::Family::medium: return QStringLiteral("medium");
    case WidgetBundle::Family::large: return QStringLiteral("large");
    }
    return QStringLiteral("small");
}

// Searches through familyName, so the two cannot drift apart. The match is exact: "Small" gives no
// family.
std::optional<WidgetBundle::Family> familyNamed(const QString& name) {
    for (auto family : {WidgetBundle::Family::small, WidgetBundle::Family::medium, WidgetBundle::Family::large}) {
        if (familyName(family) == name) return family;
    }
    return std::nullopt;
}

WidgetPlacementStore::WidgetPlacementStore(QString path) : path_(std::move(path)) {}

// The generic location does not include the application's name, so the folder is spelled out here.
QString WidgetPlacementStore::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/kelvo-widget-host/widgets.json");
}

QList<PlacedWidget> WidgetPlacementStore::load() const {
    QFile file(path_);
    if (!QFileInfo(path_).isFile() || !file.open(QIODevice::ReadOnly)) return {};
    // Asks for one byte more than the limit, so that a file of exactly the limit passes and a
    // longer one is noticed without reading it all.
    const QByteArray bytes = file.read(sizeLimit + 1);
    if (bytes.size() > sizeLimit) return {};
    QList<PlacedWidget> widgets;
    for (const QJsonValue& value : QJsonDocument::fromJson(bytes).object().value(QStringLiteral("widgets")).toArray()) {
        const QJsonObject object = value.toObject();
        const auto family = familyNamed(object.value(QStringLiteral("family")).toString());
        const QJsonArray position = object.value(QStringLiteral("position")).toArray();
        // A missing position reads as 0, 0. The fallback family only fills the struct, since an
        // entry with an unknown family is skipped below.
        PlacedWidget widget{object.value(QStringLiteral("id")).toString(),
                            object.value(QStringLiteral("bundle")).toString(),
                            object.value(QStringLiteral("kind")).toString(),
                            family.value_or(WidgetBundle::Family::small),
                            object.value(QStringLiteral("values")).toObject(),
                            QPoint(position.at(0).toInt(), position.at(1).toInt())};
        if (widget.id.isEmpty() || widget.bundle.isEmpty() || widget.kind.isEmpty() || !family) continue;
        widgets.append(widget);
    }
    return widgets;
}

bool WidgetPlacementStore::save(const QList<PlacedWidget>& widgets) const {
    QJsonArray array;
    for (const PlacedWidget& widget : widgets) {
        array.append(QJsonObject{
            {QStringLiteral("id"), widget.id},
            {QStringLiteral("bundle"), widget.bundle},
            {QStringLiteral("kind"), widget.kind},
            {QStringLiteral("family"), familyName(widget.family)},
            {QStringLiteral("values"), widget.values},
            {QStringLiteral("position"), QJsonArray{widget.position.x(), widget.position.y()}},
        });
    }
    // QSaveFile does not create folders, so on a first run the folder has to be made before
    // opening.
    if (!QDir().mkpath(QFileInfo(path_).absolutePath())) return false;
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // Set before any content is written, so the data is never in a file with wider permissions.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(QJsonObject{{QStringLiteral("widgets"), array}}).toJson());
    // Only now does the new file take the old one's place; an earlier write error makes this
    // return false and leaves the old file.
    return file.commit();
}

}  // namespace kelvo
