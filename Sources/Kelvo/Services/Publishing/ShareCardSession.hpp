#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <QByteArray>
#include <QFuture>
#include <QObject>

#include "Kelvo/Services/Publishing/RenderedShareCard.hpp"
#include "Kelvo/Services/Publishing/ShareCardRenderer.hpp"
#include "Kelvo/Services/Publishing/ShareCardStyle.hpp"
#include "KelvoCore/Engine/EventShareSnapshot.hpp"

namespace kelvo {

// The state of one share dialog: renders the card for each chosen style and note option, keeps
// only the newest request's result, saves the PNG to the file the user chose, and publishes
// render errors, save errors and the save status. Every render request and `cancel()` start a new
// generation; a result or a save that ends in an older generation changes nothing shown.
// Main thread.
class ShareCardSession : public QObject {
    Q_OBJECT

public:
    struct Selection {
        ShareCardStyle style;
        bool includeNote;

        friend bool operator==(const Selection&, const Selection&) = default;
    };

    // Renders the card of a selection; the future carries the card or the failure. `overtaken`
    // tells whether the result can no longer be shown, so the work may be skipped.
    using Renderer = std::function<QFuture<RenderedShareCard>(
        const EventShareSnapshot& snapshot, const Selection& selection, std::function<bool()> overtaken)>;
    // Writes the bytes to the file; the future carries the failure, if any.
    using Writer = std::function<QFuture<void>(QByteArray bytes, std::filesystem::path location)>;

    explicit ShareCardSession(Renderer renderer, Writer writer = defaultWriter(), QObject* parent = nullptr);

    // Renders with `renderer` on a later turn of the main thread, unless overtaken by then.
    static Renderer defaultRenderer(ShareCardRenderer renderer);
    // Writes the file atomically on a worker thread; a failure is the FileError of the write.
    static Writer defaultWriter();

    // Clears what the previous card showed and renders anew; nothing once the session is closed.
    // The future finishes when the result has been taken or dropped.
    QFuture<void> render(const EventShareSnapshot& snapshot, const Selection& selection);
    // The finished card of `selection`, only while it is also the newest request's selection.
    std::optional<RenderedShareCard> image(const Selection& selection) const;
    // True only when the PNG of `selection` was written to `location` and the card is still the
    // current one. Without a finished card for the selection, or while another save runs, gives
    // false at once and changes nothing.
    QFuture<bool> save(const std::filesystem::path& location, const Selection& selection);
    // Closes the session for good: later renders do nothing and nothing is shown any more.
    void cancel();

    const std::optional<std::string>& error() const { return error_; }
    const std::optional<std::string>& saveError() const { return saveError_; }
    bool saving() const { return saving_; }
    const std::optional<std::filesystem::path>& savedURL() const { return savedURL_; }

signals:
    // After every change of the published state.
    void changed();

private:
    Renderer renderer_;
    Writer writer_;
    std::optional<std::string> error_;
    std::optional<std::string> saveError_;
    bool saving_ = false;
    std::optional<std::filesystem::path> savedURL_;
    std::optional<RenderedShareCard> rendered_;
    std::optional<Selection> renderedSelection_;
    std::optional<Selection> selection_;
    std::uint64_t generation_ = 0;
    bool closed_ = false;
};

}  // namespace kelvo

template <>
struct std::hash<kelvo::ShareCardSession::Selection> {
    std::size_t operator()(const kelvo::ShareCardSession::Selection& selection) const noexcept {
        return std::hash<std::string_view>{}(selection.style.rawValue()) * 2 + (selection.includeNote ? 1 : 0);
    }
};
