#pragma once

#include <functional>
#include <optional>

#include <QImage>
#include <QWidget>

#include "KelvoCore/Model/EventIcon.hpp"

namespace kelvo {

// The preset-icon picker as the editor uses it: it shows the choice it is told and reports each
// press, none standing for the automatic entry.
class IconPickerView : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    // The marked preset (none for no preset), the icon the automatic entry shows, and whether the
    // automatic entry is the current choice.
    virtual void present(std::optional<EventIcon> selection, EventIcon automaticIcon, bool automaticMarked) = 0;
};

// Builds the preset-icon picker, which reports each choice through `select`.
using IconPickerFactory = std::function<IconPickerView*(std::function<void(std::optional<EventIcon>)> select)>;

// Builds the crop sheet's content for an opened image: it answers with the cropped image or cancels.
using IconCropperFactory =
    std::function<QWidget*(const QImage& image, std::function<void(const QImage&)> cropped, std::function<void()> cancel)>;

// The views the editor shows that are built elsewhere; an empty factory makes the default
// (`makeEventIconPicker`, `makeIconCropper`).
struct EditorViewFactories {
    IconPickerFactory iconPicker;
    IconCropperFactory cropper;
};

}  // namespace kelvo
