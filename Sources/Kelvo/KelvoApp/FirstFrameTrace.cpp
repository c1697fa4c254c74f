/*
 * Writes launch milestones to the trace by watching the window's widgets from outside. The first
 * paint is caught with an event filter, and the two lines after it are timed by posting events to
 * the watcher itself. The other traces listen to the view's query or model, and selection and
 * recovery keep the last state seen, so that repeated change signals do not repeat a line.
 */
#include "Kelvo/KelvoApp/FirstFrameTrace.hpp"

#include <functional>
#include <memory>

#include <QCoreApplication>

#include <QEvent>
#include <QWidget>

#include "Kelvo/KelvoApp/LaunchTrace.hpp"
#include "Kelvo/Views/MainWindow/EventListView.hpp"

namespace kelvo {
namespace {

// Runs `job` once the event being handled now has returned to the event loop.
class AfterCurrentEvent : public QEvent {
public:
    // Qt's event queue takes ownership of the posted event and deletes it after delivery.
    static void post(QObject* receiver, std::function<void()> job, Qt::EventPriority priority) {
        QCoreApplication::postEvent(receiver, new AfterCurrentEvent(std::move(job)), priority);
    }
    // The type is registered once and reused; a fresh number on each call would make the
    // comparison in event() fail.
    static QEvent::Type kind() {
        static const auto registered = static_cast<QEvent::Type>(QEvent::registerEventType());
        return registered;
    }
    void run() const { job_(); }

private:
    explicit AfterCurrentEvent(std::function<void()> job) : QEvent(kind()), job_(std::move(job)) {}
    std::function<void()> job_;
};

class FirstPaintWatch : public QObject {
public:
    // The widget is the parent, so a watch whose widget is never painted goes away with it.
    explicit FirstPaintWatch(QWidget* widget) : QObject(widget) { widget->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint) return false;
        // Later paints must not start the sequence again.
        watched->removeEventFilter(this);
        // The children paint and the window is flushed in the same pass: the frame is on screen
        // when the pass returns, ahead of whatever else was already queued.
        AfterCurrentEvent::post(this, [this] {
            LaunchTrace::write(QStringLiteral("first-frame"));
            // Queued behind what is already waiting, as an input event would be.
            AfterCurrentEvent::post(this, [this] {
                LaunchTrace::write(QStringLiteral("first-input"));
                deleteLater();
            }, Qt::NormalEventPriority);
        }, Qt::HighEventPriority);
        // Returning false lets the widget handle its paint as usual.
        return false;
    }

    bool event(QEvent* event) override {
        // Only AfterCurrentEvent carries this type, which is what makes the cast below valid.
        // Other events, the deferred delete among them, need the base class.
        if (event->type() != AfterCurrentEvent::kind()) return QObject::event(event);
        static_cast<AfterCurrentEvent*>(event)->run();
        return true;
    }
};

}  // namespace

void traceFirstFrame(QWidget* widget) { new FirstPaintWatch(widget); }

void traceListing(EventListView& view) {
    const auto write = [&view] {
        LaunchTrace::write(QStringLiteral("listed %1").arg(view.query().events().size()));
    };
    write();
    QObject::connect(&view.query(), &EventQuery::changed, &view, write);
}

void traceSelection(EventListView& view) {
    auto shown = std::make_shared<EventReference>();
    QObject::connect(&view.model(), &MainWindowModel::changed, &view, [&view, shown] {
        const MainWindowModel::State& state = view.model().state();
        const EventReference day = state.content == MainWindowModel::Content::detail ? state.detailDay : nullptr;
        // A line is due only when the day differs from the last one shown. Changes showing A, A, B
        // write two lines; A, the list, A also write two, because leaving the detail page stores
        // null.
        if (day && (!*shown || (*shown)->id() != day->id())) {
            LaunchTrace::write(QStringLiteral("selected %1").arg(QString::fromStdString(day->id().uuidString())));
        }
        *shown = day;
    });
}

void traceRecovery(EventListView& view) {
    auto shown = std::make_shared<bool>(false);
    const auto write = [&view, shown] {
        const bool recovery = view.model().state().content == MainWindowModel::Content::recovery;
        if (recovery && !*shown) LaunchTrace::write(QStringLiteral("recovery-page"));
        *shown = recovery;
    };
    // The recovery page may be up already when the trace is attached, and then no change would
    // announce it.
    write();
    QObject::connect(&view.model(), &MainWindowModel::changed, &view, write);
}

}  // namespace kelvo
