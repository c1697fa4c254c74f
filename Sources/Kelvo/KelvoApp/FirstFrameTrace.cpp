#include "Kelvo/KelvoApp/FirstFrameTrace.hpp"

#include <memory>

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include "Kelvo/KelvoApp/LaunchTrace.hpp"
#include "Kelvo/Views/MainWindow/EventListView.hpp"

namespace kelvo {
namespace {

class FirstPaintWatch : public QObject {
public:
    explicit FirstPaintWatch(QWidget* widget) : QObject(widget) { widget->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint) return false;
        watched->removeEventFilter(this);
        // The children paint in the same pass; the milestone follows the whole pass.
        QTimer::singleShot(0, this, [this] {
            LaunchTrace::write(QStringLiteral("first-frame"));
            deleteLater();
        });
        return false;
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
    write();
    QObject::connect(&view.model(), &MainWindowModel::changed, &view, write);
}

}  // namespace kelvo
