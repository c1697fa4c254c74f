#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include "KelvoWidgets/Contract/WidgetBundle.hpp"
#include "LinkOpener.hpp"
#include "WidgetPlacement.hpp"

namespace kelvo {

class WidgetWindow;

// The host's part of the system's widget layer: the placed widgets, their timelines and the entry
// each shows now. An instance shows the last entry dated at or before now; one timer per instance
// runs to its next entry or its reload date, and a wall-clock check every minute (and after a
// wake) catches clock changes and suspends. Knows nothing of what the widgets show. GUI thread.
class WidgetHost : public QObject {
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    struct Options {
        Clock now;
        QByteArray systemTimeZoneId;
        LinkOpener::Open openLink;
        // Off for tests that look at the schedule alone.
        bool showWindows = true;
    };

    static constexpr int checkIntervalMilliseconds = 60'000;

    WidgetHost(std::vector<WidgetBundle*> bundles, WidgetPlacementStore store, Options options,
               QObject* parent = nullptr);
    ~WidgetHost() override;

    void start();

    const std::vector<WidgetBundle*>& bundles() const { return bundles_; }
    WidgetBundle* bundle(const QString& identifier) const;
    std::optional<WidgetBundle::Descriptor> descriptor(const PlacedWidget& widget) const;
    QList<PlacedWidget> placedWidgets() const;
    WidgetBundle::Scheme scheme() const { return scheme_; }
    void setScheme(WidgetBundle::Scheme scheme);

    // Every placed instance of that kind, in any bundle; an unknown kind does nothing.
    void reloadTimelines(const QString& kind);
    void reloadAllTimelines();
    // Re-evaluates every instance at the clock's time.
    void check();

    QString addWidget(const QString& bundle, const QString& kind, WidgetBundle::Family family);
    void removeWidget(const QString& id);
    void setFamily(const QString& id, WidgetBundle::Family family);
    // Stores the values and rebuilds that instance only.
    void configure(const QString& id, const QJsonObject& values);
    void moveWidget(const QString& id, const QPoint& position);
    // Opens what the widget links at `point`; false when the link was refused.
    bool click(const QString& id, const QPointF& point);

    // id, bundle, kind, family, timelinesBuilt, currentEntryDate of each instance, as JSON text.
    QString instancesJson() const;
    // The entry an instance shows now; absent for an unknown id.
    std::optional<WidgetBundle::Entry> currentEntry(const QString& id) const;
    WidgetWindow* window(const QString& id) const;
    WidgetBundle::Context context(WidgetBundle::Family family, bool isPreview) const;

signals:
    void galleryRequested();
    void editRequested(const QString& id);
    void placementsChanged();

private slots:
    void prepareForSleep(bool starting);

private:
    struct Instance {
        PlacedWidget widget;
        WidgetBundle* bundle = nullptr;
        WidgetBundle::Timeline timeline;
        int current = -1;
        int timelinesBuilt = 0;
        std::unique_ptr<QTimer> timer;
        std::unique_ptr<WidgetWindow> window;
    };

    Instance* instance(const QString& id);
    const Instance* instance(const QString& id) const;
    void build(Instance& instance);
    void evaluate(Instance& instance);
    void arm(Instance& instance);
    void showWindow(Instance& instance);
    void refreshWindow(Instance& instance);
    void save();
    void watchWakes();

    std::vector<WidgetBundle*> bundles_;
    WidgetPlacementStore store_;
    Options options_;
    LinkOpener opener_;
    WidgetBundle::Scheme scheme_ = WidgetBundle::Scheme::light;
    std::vector<std::unique_ptr<Instance>> instances_;
    QTimer check_;
};

}  // namespace kelvo
