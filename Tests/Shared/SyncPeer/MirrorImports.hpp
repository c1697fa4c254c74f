#pragma once

#include <functional>

#include <QTimer>

#include "KelvoPlatform/FolderCloud/StoreMirror.hpp"

namespace kelvo::testing {

// Calls `done` once the mirror has set up and its import, and any asked for while it ran, has
// ended: an import's batches are read off the main thread, so the store holds its lines only then.
inline void whenImportsEnd(StoreMirror& mirror, std::function<void()> done) {
    if (mirror.hasSetUp() && !mirror.isImporting()) return done();
    QTimer::singleShot(5, &mirror, [&mirror, done = std::move(done)] { whenImportsEnd(mirror, done); });
}

}  // namespace kelvo::testing
