/*
 * Filters a window's events to store its geometry under one defaults key. Moves and resizes
 * restart a single-shot timer whose timeout saves, a hide saves at once, and restore() reads the
 * same bytes back when the caller asks for it.
 */
#include "Kelvo/Services/Shell/WindowFrameAutosave.hpp"

#include <QEvent>

namespace kelvo {
namespace {

constexpr int settleMilliseconds = 500;

}  // namespace

WindowFrameAutosave::WindowFrameAutosave(QWidget& window, UserDefaults& defaults, QString name)
    : QObject(&window), window_(&window), defaults_(defaults), name_(std::move(name)) {
    settle_.setSingleShot(true);
    settle_.setInterval(settleMilliseconds);
    connect(&settle_, &QTimer::timeout, this, &WindowFrameAutosave::save);
    window.installEventFilter(this);
}

WindowFrameAutosave* WindowFrameAutosave::attach(QWidget& window, UserDefaults& defaults, QString name) {
    return new WindowFrameAutosave(window, defaults, std::move(name));
}

bool WindowFrameAutosave::restore() {
    if (!window_) return false;
    const std::optional<DefaultsValue> stored = defaults_.object(name_.toStdString());
    const auto* bytes = stored ? stored->as<DefaultsValue::Bytes>() : nullptr;
    // A missing value, one of another type and an empty one all count as nothing stored.
    if (!bytes || bytes->bytes.empty()) return false;
    return window_->restoreGeometry(
        QByteArray(reinterpret_cast<const char*>(bytes->bytes.data()), static_cast<qsizetype>(bytes->bytes.size())));
}

void WindowFrameAutosave::save() {
    // A save on hide also cancels the pending timer, so the same geometry is not written twice.
    settle_.stop();
    if (!window_) return;
    const QByteArray geometry = window_->saveGeometry();
    defaults_.set(name_.toStdString(), DefaultsValue::Bytes{{geometry.begin(), geometry.end()}});
}

bool WindowFrameAutosave::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_) {
        switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
                // Restarting pushes the deadline back: moves at 0, 200 and 400 ms give one save at
                // 900 ms.
                settle_.start();
                break;
            case QEvent::Hide:
                save();
                break;
            default:
                break;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kelvo
