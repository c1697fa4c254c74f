/*
 * Runs the renders and saves of one share dialog, with the actual work behind a Renderer and a
 * Writer that answer through futures. `render` notes the selection and a generation number, and
 * its continuation stores the card only if that number is still current. `image` releases the card
 * only for the matching selection, and `save` goes through `image`, so an outdated card cannot be
 * saved. `cancel` moves the generation on and closes the session, which makes late results
 * harmless.
 */
#include "Kelvo/Services/Publishing/ShareCardSession.hpp"

#include <exception>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

#include <QCoreApplication>
#include <QPointer>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include "KelvoCore/Support/FileError.hpp"
#include "KelvoFiles/AtomicFile.hpp"

namespace kelvo {
namespace {

// A render skipped because a newer request or the closing of the dialog overtook it; never shown.
class RenderOvertaken : public std::runtime_error {
public:
    RenderOvertaken() : std::runtime_error("overtaken") {}
};

// Turns a caught failure into display text; anything not derived from std::exception gets the
// general write-failure text. The text of RenderOvertaken never gets this far, because the
// generation check in `render` drops it first.
std::string describe(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return std::string(FileError::description(FileError::Kind::writeFailed));
    }
}

}  // namespace

ShareCardSession::ShareCardSession(Renderer renderer, Writer writer, QObject* parent)
    : QObject(parent), renderer_(std::move(renderer)), writer_(std::move(writer)) {}

ShareCardSession::Renderer ShareCardSession::defaultRenderer(ShareCardRenderer renderer) {
    return [renderer = std::move(renderer)](const EventShareSnapshot& snapshot, const Selection& selection,
                                            std::function<bool()> overtaken) {
        auto promise = std::make_shared<QPromise<RenderedShareCard>>();
        promise->start();
        QFuture<RenderedShareCard> future = promise->future();
        // A later turn, so that a burst of choices renders only the last one.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [renderer, snapshot, selection, overtaken = std::move(overtaken), promise] {
                try {
                    // Asked when the turn comes, not when the call is queued: of three quick
                    // choices the first two find a newer generation and skip the drawing.
                    if (overtaken()) throw RenderOvertaken();
                    promise->addResult(renderer.render(snapshot, selection.style, selection.includeNote));
                } catch (...) {
                    // Hands the failure to the future; otherwise it would escape into the event
                    // loop and the future would not finish properly.
                    promise->setException(std::current_exception());
                }
                promise->finish();
            },
            Qt::QueuedConnection);
        return future;
    };
}

ShareCardSession::Writer ShareCardSession::defaultWriter() {
    return [](QByteArray bytes, std::filesystem::path location) {
        return QtConcurrent::run([bytes = std::move(bytes), location = std::move(location)] {
                   // The view points into `bytes`, which the closure owns for as long as the write
                   // runs.
                   return AtomicFile::write(location,
                                            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
               })
            .then([](std::error_code error) {
                // The write reports by error code, so throwing here is what makes the future carry
                // a failure.
                if (error) throw FileError::writing(error);
            });
    };
}

QFuture<void> ShareCardSession::render(const EventShareSnapshot& snapshot, const Selection& selection) {
    if (closed_) return QtFuture::makeReadyFuture();
    // Raised before anything else, so a render still under way is overtaken from this moment.
    const std::uint64_t generation = ++generation_;
    selection_ = selection;
    rendered_.reset();
    renderedSelection_.reset();
    error_.reset();
    saveError_.reset();
    savedURL_.reset();
    emit changed();

    // The renderer may ask after the session is gone; the guarded pointer then answers that the
    // work is overtaken.
    QPointer<ShareCardSession> self(this);
    auto overtaken = [self, generation] { return !self || self->generation_ != generation; };
    return renderer_(snapshot, selection, overtaken)
        .then(this, [this, generation, selection](QFuture<RenderedShareCard> finished) {
            std::optional<RenderedShareCard> card;
            std::exception_ptr failure;
            try {
                card = finished.result();
            } catch (...) {
                failure = std::current_exception();
            }
            // With requests 1 and 2 made, the result of 1 is dropped whether it arrives before or
            // after that of 2.
            if (generation != generation_) return;
            if (card) {
                renderedSelection_ = selection;
                rendered_ = std::move(card);
            } else {
                error_ = describe(failure);
            }
            emit changed();
        });
}

std::optional<RenderedShareCard> ShareCardSession::image(const Selection& selection) const {
    // `selection_` is what was asked for last and `renderedSelection_` what was finished; both
    // must match, so nothing is given out while a new render runs.
    if (!selection_ || !renderedSelection_ || *selection_ != selection || *renderedSelection_ != selection) {
        return std::nullopt;
    }
    return rendered_;
}

QFuture<bool> ShareCardSession::save(const std::filesystem::path& location, const Selection& selection) {
    // A copy, so a render started during the write cannot change the bytes being saved.
    const std::optional<RenderedShareCard> card = image(selection);
    if (!card || saving_) return QtFuture::makeReadyFuture(false);
    const std::uint64_t generation = generation_;
    saving_ = true;
    saveError_.reset();
    savedURL_.reset();
    emit changed();

    return writer_(card->pngData, location).then(this, [this, generation, location](QFuture<void> written) {
        std::exception_ptr failure;
        try {
            written.waitForFinished();
        } catch (...) {
            failure = std::current_exception();
        }
        // Cleared even when the card is outdated, or every later save would be refused.
        saving_ = false;
        const bool current = generation == generation_;
        if (current && failure) saveError_ = describe(failure);
        if (current && !failure) savedURL_ = location;
        emit changed();
        // A save overtaken by a new render or by `cancel` may still have written its file, but it
        // reports false and shows neither path nor error.
        return current && !failure;
    });
}

// Does not stop a write in progress; `saving_` stays set until that write ends.
void ShareCardSession::cancel() {
    closed_ = true;
    ++generation_;
    selection_.reset();
    renderedSelection_.reset();
    rendered_.reset();
    savedURL_.reset();
    error_.reset();
    saveError_.reset();
    emit changed();
}

}  // namespace kelvo
