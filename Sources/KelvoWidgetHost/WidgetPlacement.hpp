#pragma once

#include <QJsonObject>
#include <QList>
#include <QPoint>
#include <QString>

#include "KelvoWidgets/Contract/WidgetBundle.hpp"

namespace kelvo {

// One widget on the desktop, as the host keeps it between runs.
struct PlacedWidget {
    QString id;
    QString bundle;
    QString kind;
    WidgetBundle::Family family = WidgetBundle::Family::small;
    QJsonObject values;
    QPoint position;

    bool operator==(const PlacedWidget&) const = default;
};

QString familyName(WidgetBundle::Family family);
std::optional<WidgetBundle::Family> familyNamed(const QString& name);

// The placed widgets in "$XDG_CONFIG_HOME/kelvo-widget-host/widgets.json", written whole and
// atomically, readable by the user alone. Entries that do not read are left out.
class WidgetPlacementStore {
public:
    explicit WidgetPlacementStore(QString path);
    static QString defaultPath();

    QList<PlacedWidget> load() const;
    bool save(const QList<PlacedWidget>& widgets) const;
    const QString& path() const { return path_; }

private:
    QString path_;
};

}  // namespace kelvo
