#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QtPlugin>

class QPainter;

namespace kelvo {

// What a widget host and a bundle of widgets say to each other: Qt types only, so that a host
// needs nothing else to place, schedule, draw and configure the widgets a bundle declares.
class WidgetBundle {
public:
    enum class Family { small, medium, large };
    enum class Scheme { light, dark };

    // The space a host keeps between a widget's edge and its content.
    static constexpr qreal contentMargin = 16;

    struct Parameter {
        enum class Type { entity, choice, boolean };
        QString key;
        Type type = Type::choice;
        QString title;
        // An entity's default is null; a choice's is an option's value; a bool's is a bool.
        QJsonValue defaultValue;
        // A choice's values and titles, in the order offered.
        QList<QPair<QString, QString>> options;
    };

    struct Schema {
        QString title;
        QString description;
        // A line over the values; "{key}" stands for the shown value of that parameter. Empty: none.
        QString summary;
        QList<Parameter> parameters;
    };

    struct Descriptor {
        QString kind;
        QString displayName;
        QString description;
        QList<Family> families;
        Schema schema;
    };

    // What the host tells the bundle about the moment it asks.
    struct Context {
        bool isPreview = false;
        Family family = Family::small;
        // Read at each use: a bundle may take the time more than once for one answer.
        std::function<QDateTime()> now;
        QByteArray systemTimeZoneId;
    };

    // One dated state of a widget; what it holds is the bundle's own.
    struct Entry {
        QDateTime date;
        std::shared_ptr<const void> content;
    };

    struct Timeline {
        QList<Entry> entries;
        QDateTime reloadAfter;
    };

    // A thing a parameter of type entity may name: stored as {id, name}.
    struct Entity {
        QString id;
        QString name;
    };

    // The entities found, or the sentence that says why none could be looked for.
    struct EntityQueryResult {
        QList<Entity> entities;
        std::optional<QString> error;
    };

    virtual ~WidgetBundle() = default;

    virtual QString bundleIdentifier() const = 0;
    virtual QString displayName() const = 0;
    virtual QList<Descriptor> descriptors() const = 0;

    // `values` holds what the host stored for a placed widget, keyed by parameter; a value that is
    // missing or does not parse counts as the parameter's default.
    virtual Entry placeholder(const QString& kind, const Context& context) const = 0;
    virtual Entry snapshot(const QString& kind, const QJsonObject& values, const Context& context) const = 0;
    virtual Timeline timeline(const QString& kind, const QJsonObject& values, const Context& context) const = 0;

    // The container background over all of `rect` and the content inside its margin.
    virtual void paint(const QString& kind, const Entry& entry, Family family, Scheme scheme, QPainter& painter,
                       const QRectF& rect) const = 0;
    // The link a click at `point` (in a widget of `size`) opens: a row's own, else the widget's.
    virtual QString urlAt(const QString& kind, const Entry& entry, Family family, const QSizeF& size,
                          const QPointF& point) const = 0;
    virtual QString accessibleText(const QString& kind, const Entry& entry, Family family) const = 0;
    // The entry as plain values, for reviewers and tests.
    virtual QJsonObject describe(const Entry& entry) const = 0;

    // The entity parameters' query; any thread.
    virtual EntityQueryResult suggestedEntities() const = 0;
    virtual EntityQueryResult entities(const QStringList& identifiers) const = 0;
    virtual EntityQueryResult entitiesMatching(const QString& text) const = 0;
};

}  // namespace kelvo

#define KelvoWidgetBundle_iid "com.kelvo.WidgetBundle/1"
Q_DECLARE_INTERFACE(kelvo::WidgetBundle, KelvoWidgetBundle_iid)
