/*
 * Holds the overlay stack and, separately, the panels showing it. `present` only appends and
 * refuses an entry whose parent is absent, and `dismiss` removes whole subtrees, so parents stay
 * ahead of their children. Panels register through `setWindow`, so an entry may have none yet and
 * `window` may return null.
 */
#include "Kelvo/Theme/Overlays/KOverlayStore.hpp"

#include <algorithm>
#include <set>

namespace kelvo {
namespace {

void discard(const QPointer<QWidget>& content) {
    if (content) content->deleteLater();
}

}  // namespace

// Deletes the contents without calling `onDismiss` or announcing a change.
KOverlayStore::~KOverlayStore() {
    for (const KOverlayEntry& entry : entries_) discard(entry.content);
}

bool KOverlayStore::contains(const UUID& id) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const KOverlayEntry& entry) { return entry.id == id; });
}

std::optional<UUID> KOverlayStore::topID() const {
    if (entries_.empty()) return std::nullopt;
    return entries_.back().id;
}

bool KOverlayStore::present(KOverlayEntry entry) {
    if (contains(entry.id)) {
        discard(entry.content);
        return true;
    }
    if (entry.parent && !contains(*entry.parent)) {
        discard(entry.content);
        return false;
    }
    entries_.push_back(std::move(entry));
    emit entriesChanged();
    return true;
}

void KOverlayStore::dismiss(const UUID& id) {
    // Children always follow their parents, so one forward pass finds every descendant.
    std::set<UUID> leaving{id};
    std::vector<KOverlayEntry> removed;
    std::vector<KOverlayEntry> kept;
    for (KOverlayEntry& entry : entries_) {
        if (entry.id == id || (entry.parent && leaving.contains(*entry.parent))) {
            leaving.insert(entry.id);
            removed.push_back(std::move(entry));
        } else {
            kept.push_back(std::move(entry));
        }
    }
    // The loop has moved every entry out of `entries_`, so they must be put back even when nothing
    // matched.
    if (removed.empty()) {
        entries_ = std::move(kept);
        return;
    }
    entries_ = std::move(kept);
    // With 1, 2 (child of 1), 3 (no parent) and 4 (child of 2), dismissing 1 leaves 3 and calls
    // back 4, 2, 1. The stack is already final here, so callbacks may present or dismiss again;
    // `removed` is local and unaffected.
    emit entriesChanged();
    for (auto entry = removed.rbegin(); entry != removed.rend(); ++entry) {
        discard(entry->content);
        if (entry->onDismiss) entry->onDismiss();
    }
}

QWidget* KOverlayStore::window(const UUID& id) const {
    const auto found = windows_.find(id);
    return found == windows_.end() ? nullptr : found->second.data();
}

void KOverlayStore::setWindow(const UUID& id, QWidget* window) { windows_[id] = window; }

void KOverlayStore::removeWindow(const UUID& id) { windows_.erase(id); }

void KOverlayStore::showWindows() {
    for (const KOverlayEntry& entry : entries_) {
        QWidget* panel = window(entry.id);
        if (!panel) continue;
        panel->show();
        panel->raise();
        if (entry.id == entries_.back().id) panel->activateWindow();
    }
}

void KOverlayStore::hideWindows() {
    for (const auto& [id, panel] : windows_) {
        if (panel) panel->hide();
    }
}

}  // namespace kelvo
