/*
 * Asks for a file, opens it on a pool thread and hands the model either a crop source or an error
 * text. A number carried by each pick tells a finished one whether a newer pick has overtaken it.
 */
#include "Kelvo/Views/Editor/EditorImagePicker.hpp"

#include <exception>
#include <optional>
#include <string>
#include <variant>

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include "Kelvo/Services/Appearance/IconStore.hpp"
#include "Kelvo/Views/Editor/EditorModel.hpp"
#include "Kelvo/Views/Editor/EditorTexts.hpp"
#include "Kelvo/Views/MainWindow/FileDialogs.hpp"

namespace kelvo {
namespace {

// The opened picture, or the sentence that says why it did not open.
using Opened = std::variant<QImage, std::string>;

// Runs on the worker, so it touches neither model nor widgets. A failure becomes text here, and
// the finished handler always finds a value.
Opened openForCropping(const std::filesystem::path& file) {
    try {
        return IconStore::cropSource(file);
    } catch (const std::exception& failure) {
        return std::string(failure.what());
    }
}

}  // namespace

EditorImagePicker::EditorImagePicker(EditorModel* model, FileDialogs& dialogs, QObject* parent)
    : QObject(parent), model_(model), dialogs_(dialogs) {}

void EditorImagePicker::pickImage() {
    const auto file = dialogs_.openImage();
    // Returning before the counter moves keeps an earlier pick current when no file is chosen.
    if (!file) return;
    const unsigned generation = ++generation_;
    ++opening_;
    auto* watcher = new QFutureWatcher<Opened>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        --opening_;
        const Opened opened = watcher->result();
        // With picks 1 and 2 running, generation_ is 2, so pick 1 is dropped whichever ends first.
        // opening_ still counts both.
        if (generation == generation_ && model_ && !model_->isDiscarded()) {
            if (const auto* image = std::get_if<QImage>(&opened)) {
                model_->setCropSource(CropSource{UUID::random(), *image});
            } else {
                model_->setError(EditorTexts::imageOpenFailure(std::get<std::string>(opened)));
            }
        }
        emit settled();
    });
    // Set after the connection, so a quick finish cannot be missed.
    watcher->setFuture(QtConcurrent::run(openForCropping, *file));
}

}  // namespace kelvo
