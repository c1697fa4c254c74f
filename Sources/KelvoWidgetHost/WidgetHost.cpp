/*
 * Turns the stored placements into live instances and keeps each one on its current timeline
 * entry. build fetches a timeline from the bundle, evaluate picks the entry, refreshWindow redraws
 * when the pick changed, and arm sets the timer that leads back to evaluate. Changes to the placed
 * widgets go into the instance in memory and then through save, which writes the whole list. An
 * instance whose bundle was not found has a null bundle pointer, so callers of build check for
 * that first. start is to run once, because it appends what it loads.
 */
#include "WidgetHost.hpp"

#include <algorithm>
#include <limits>

#include <QDBusConnection>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

#include "WidgetWindow.hpp"

namespace kelvo {

// opener_ reads options_, not the moved-from parameter; this works because the header declares
// options_ before opener_, and members are initialised in that order.
WidgetHost::WidgetHost(std::vector<WidgetBundle*> bundles, WidgetPlacementStore store, Options options,
                       QObject* parent)
    : QObject(parent),
      bundles_(std::move(bundles)),
      store_(std::move(store)),
      options_(std::move(options)),
      opener_(options_.openLink) {
    // Only set up here; the check does not tick until start().
    check_.setInterval(checkIntervalMilliseconds);
    connect(&check_, &QTimer::timeout, this, &WidgetHost::check);
}

// Defined here because destroying an Instance destroys its WidgetWindow, a type the header only
// forward-declares.
WidgetHost::~WidgetHost() = default;

void WidgetHost::start() {
    for (const PlacedWidget& widget : store_.load()) {
        auto instance = std::make_unique<Instance>();
        instance->widget = widget;
        instance->bundle = bundle(widget.bundle);
        // A widget of a bundle that is not installed now stays placed for when it is.
        instances_.push_back(std::move(instance));
    }
    // A second pass, so that every loaded instance is in the list before a window is shown: a
    // window finds its own data through placedWidgets().
    for (auto& instance : instances_) {
        if (!instance->bundle) continue;
        build(*instance);
        if (options_.showWindows) showWindow(*instance);
    }
    check_.start();
    watchWakes();
}

void WidgetHost::watchWakes() {
    // Only logind itself may say that the computer woke: the match names its bus name.
    QDBusConnection::systemBus().connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                                         QStringLiteral("org.freedesktop.login1.Manager"),
                                         QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));
}

// logind sends true before the sleep and false after the wake. Only the wake needs work, since
// entries may have come due while the timers stood still.
void WidgetHost::prepareForSleep(bool starting) {
    if (!starting) check();
}

WidgetBundle* WidgetHost::bundle(const QString& identifier) const {
    for (WidgetBundle* bundle : bundles_) {
        if (bundle->bundleIdentifier() == identifier) return bundle;
    }
    return nullptr;
}

// Absent when the bundle is not loaded or does not declare the kind, which can happen to a widget
// stored by an earlier run.
std::optional<WidgetBundle::Descriptor> WidgetHost::descriptor(const PlacedWidget& widget) const {
    WidgetBundle* found = bundle(widget.bundle);
    if (!found) return std::nullopt;
    for (const auto& descriptor : found->descriptors()) {
        if (descriptor.kind == widget.kind) return descriptor;
    }
    return std::nullopt;
}

QList<PlacedWidget> WidgetHost::placedWidgets() const {
    QList<PlacedWidget> widgets;
    for (const auto& instance : instances_) widgets.append(instance->widget);
    return widgets;
}

// Passes on the host's own clock, so a bundle dates its entries by the same time that evaluate
// compares them with.
WidgetBundle::Context WidgetHost::context(WidgetBundle::Family family, bool isPreview) const {
    return WidgetBundle::Context{isPreview, family, options_.now, options_.systemTimeZoneId};
}

// The scheme is read only while painting, so a repaint is enough and the timelines stay as they
// are.
void WidgetHost::setScheme(WidgetBundle::Scheme scheme) {
    scheme_ = scheme;
    for (auto& instance : instances_) {
        if (instance->window) instance->window->update();
    }
}

WidgetHost::Instance* WidgetHost::instance(const QString& id) {
    for (auto& instance : instances_) {
        if (instance->widget.id == id) return instance.get();
    }
    return nullptr;
}

const WidgetHost::Instance* WidgetHost::instance(const QString& id) const {
    return const_cast<WidgetHost*>(this)->instance(id);
}

void WidgetHost::build(Instance& instance) {
    instance.timeline = instance.bundle->timeline(instance.widget.kind, instance.widget.values,
                                                  context(instance.widget.family, false));
    ++instance.timelinesBuilt;
    // -1 matches no entry, so evaluate sees a change and refreshes the window even if the new
    // timeline picks the same index as the old one.
    instance.current = -1;
    evaluate(instance);
}

void WidgetHost::evaluate(Instance& instance) {
    const QDateTime now = options_.now();
    if (instance.timeline.reloadAfter.isValid() && now >= instance.timeline.reloadAfter) {
        build(instance);
        return;
    }
    // With no entry due yet the first one is shown early; -1 is left for an empty timeline.
    int current = instance.timeline.entries.isEmpty() ? -1 : 0;
    // The last match in list order wins, so this relies on entries sorted by date. With entries at
    // 09:00, 10:00 and 11:00 and the clock at 10:15, current ends as 1.
    for (int index = 0; index < instance.timeline.entries.size(); ++index) {
        if (instance.timeline.entries[index].date <= now) current = index;
    }
    const bool changed = current != instance.current;
    instance.current = current;
    // The minute check mostly finds the same entry, and then nothing is repainted.
    if (changed) refreshWindow(instance);
    arm(instance);
}

void WidgetHost::arm(Instance& instance) {
    if (!instance.timer) {
        instance.timer = std::make_unique<QTimer>();
        instance.timer->setSingleShot(true);
        // The handler keeps the id and looks the instance up again, rather than holding a
        // reference into the list.
        const QString id = instance.widget.id;
        connect(instance.timer.get(), &QTimer::timeout, this, [this, id] {
            if (Instance* found = this->instance(id)) evaluate(*found);
        });
    }
    const QDateTime now = options_.now();
    // The earliest coming moment wins. At 10:15, with a reload date of 10:30 and the next entry at
    // 11:00, next is 10:30 and the wait is 900,000 ms.
    QDateTime next = instance.timeline.reloadAfter;
    for (const auto& entry : instance.timeline.entries) {
        if (entry.date > now && (!next.isValid() || entry.date < next)) next = entry.date;
    }
    // Nothing lies ahead, so a wait left over from an earlier timeline must be cancelled too.
    if (!next.isValid()) {
        instance.timer->stop();
        return;
    }
    // Timers run on the monotonic clock; the minute check covers what the wall clock does meanwhile.
    const qint64 wait = std::clamp<qint64>(now.msecsTo(next), 0, std::numeric_limits<int>::max());
    // The wait is capped at the largest int, about 24.8 days. If the timer fires before next,
    // evaluate finds nothing changed and arms it again.
    instance.timer->start(static_cast<int>(wait));
}

void WidgetHost::check() {
    for (auto& instance : instances_) {
        if (instance->bundle) evaluate(*instance);
    }
}

void WidgetHost::reloadTimelines(const QString& kind) {
    for (auto& instance : instances_) {
        if (instance->bundle && instance->widget.kind == kind) build(*instance);
    }
}

void WidgetHost::reloadAllTimelines() {
    for (auto& instance : instances_) {
        if (instance->bundle) build(*instance);
    }
}

QString WidgetHost::addWidget(const QString& bundleIdentifier, const QString& kind, WidgetBundle::Family family) {
    auto instance = std::make_unique<Instance>();
    instance->bundle = bundle(bundleIdentifier);
    if (!instance->bundle) return {};
    // Each new widget starts 24 pixels to the right of the one before, counted by list length:
    // with two placed, the third gets x = 80 + 48 = 128.
    instance->widget = PlacedWidget{QUuid::createUuid().toString(QUuid::WithoutBraces), bundleIdentifier, kind, family,
                                    QJsonObject(), QPoint(80 + 24 * static_cast<int>(instances_.size()), 80)};
    // The list holds pointers, so this reference stays good after the move and when the list
    // grows.
    Instance& added = *instance;
    instances_.push_back(std::move(instance));
    build(added);
    if (options_.showWindows) showWindow(added);
    save();
    return added.widget.id;
}

void WidgetHost::removeWidget(const QString& id) {
    // Erasing the instance also destroys its timer and its window, so this must not run inside one
    // of that window's own handlers.
    std::erase_if(instances_, [&](const auto& instance) { return instance->widget.id == id; });
    save();
}

void WidgetHost::setFamily(const QString& id, WidgetBundle::Family family) {
    Instance* found = instance(id);
    if (!found || !found->bundle) return;
    // The family must be set before build and resizeToFamily, as both read it from the placed
    // widget.
    found->widget.family = family;
    build(*found);
    if (found->window) found->window->resizeToFamily();
    save();
}

void WidgetHost::configure(const QString& id, const QJsonObject& values) {
    Instance* found = instance(id);
    if (!found || !found->bundle) return;
    found->widget.values = values;
    save();
    build(*found);
}

void WidgetHost::moveWidget(const QString& id, const QPoint& position) {
    if (Instance* found = instance(id)) {
        found->widget.position = position;
        save();
    }
}

// Hit testing uses the fixed size of the family, so `point` is in the window's own coordinates.
// Without a current entry there is nothing to open.
bool WidgetHost::click(const QString& id, const QPointF& point) {
    const Instance* found = instance(id);
    if (!found || !found->bundle || found->current < 0) return false;
    const QString link = found->bundle->urlAt(found->widget.kind, found->timeline.entries[found->current],
                                              found->widget.family, WidgetWindow::familySize(found->widget.family), point);
    return opener_.open(link);
}

std::optional<WidgetBundle::Entry> WidgetHost::currentEntry(const QString& id) const {
    const Instance* found = instance(id);
    if (!found || found->current < 0) return std::nullopt;
    return found->timeline.entries[found->current];
}

WidgetWindow* WidgetHost::window(const QString& id) const {
    const Instance* found = instance(id);
    return found ? found->window.get() : nullptr;
}

QString WidgetHost::instancesJson() const {
    QJsonArray array;
    for (const auto& instance : instances_) {
        QJsonObject object{
            {QStringLiteral("id"), instance->widget.id},
            {QStringLiteral("bundle"), instance->widget.bundle},
            {QStringLiteral("kind"), instance->widget.kind},
            {QStringLiteral("family"), familyName(instance->widget.family)},
            {QStringLiteral("timelinesBuilt"), instance->timelinesBuilt},
        };
        // The date is left out, not written as null, when the instance has no entry.
        if (instance->current >= 0) {
            object.insert(QStringLiteral("currentEntryDate"),
                          instance->timeline.entries[instance->current].date.toUTC().toString(Qt::ISODate));
        }
        array.append(object);
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// Runs after build, so the entry is already chosen and the accessible name and first paint have
// content.
void WidgetHost::showWindow(Instance& instance) {
    instance.window = std::make_unique<WidgetWindow>(*this, instance.widget.id);
    instance.window->move(instance.widget.position);
    instance.window->resizeToFamily();
    refreshWindow(instance);
    instance.window->show();
}

void WidgetHost::refreshWindow(Instance& instance) {
    if (!instance.window || instance.current < 0) return;
    const auto& entry = instance.timeline.entries[instance.current];
    instance.window->setAccessibleName(instance.bundle->accessibleText(instance.widget.kind, entry, instance.widget.family));
    instance.window->update();
}

// Writes the instances without a bundle as well, so their placement survives changes to other
// widgets.
void WidgetHost::save() {
    store_.save(placedWidgets());
    emit placementsChanged();
}

}  // namespace kelvo
