#pragma once

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include "KelvoCore/Support/UUID.hpp"

namespace kelvo {

// One sheet, popover or alert. The content is built once, when the entry is pushed; the store
// deletes it when the entry leaves (or is refused), wherever it has been mounted by then.
struct KOverlayEntry {
    UUID id;
    std::optional<UUID> parent;
    QString title;
    QPointer<QWidget> content;
    std::function<void()> onDismiss;
    // A popover's trigger on the screen, asked for when the panel is placed: the panel opens beside
    // it. Sheets and alerts have none and open over their parent.
    std::function<QRectF()> anchor;
};

// The one stack of overlays above the main window; the last entry is the topmost. Main thread only.
class KOverlayStore : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~KOverlayStore() override;

    const std::vector<KOverlayEntry>& entries() const { return entries_; }
    bool contains(const UUID& id) const;
    std::optional<UUID> topID() const;

    // False when the parent is no longer on the stack; true, changing nothing, for an id already there.
    bool present(KOverlayEntry entry);
    // Removes the entry and its descendants in one change, then tells them, deepest first.
    void dismiss(const UUID& id);

    // The panel of each mounted entry, kept by the panels themselves.
    QWidget* window(const UUID& id) const;
    void setWindow(const UUID& id, QWidget* window);
    void removeWindow(const UUID& id);

    // Every panel to the front in stack order, the topmost one active.
    void showWindows();
    // Every panel off the screen; the stack stays.
    void hideWindows();

signals:
    void entriesChanged();

private:
    std::vector<KOverlayEntry> entries_;
    std::map<UUID, QPointer<QWidget>> windows_;
};

}  // namespace kelvo
