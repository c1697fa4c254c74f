#pragma once

#include "KelvoCore/Model/Event.hpp"
#include "KelvoPlatform/ModelStore/ModelObject.hpp"

namespace kelvo {

// The image bytes live outside the row and are read from the store only when a conversion asks for them.
enum class ImageBytes { omitted, included };

// Between the core's day and a row of the Event entity (schema versions 7 and 8).
struct EventRowMapping {
    // The day the row holds; with the image omitted it carries no image bytes.
    static Event event(const ModelObject& row, ImageBytes image);
    // The day the row holds without its image bytes, one object for every reader while the row's
    // values stay as they are.
    static EventReference sharedEvent(const ModelObject& row);
    // Writes every field of the day into the row; with the image omitted the row keeps its bytes.
    // Fields that already hold the value are left alone, so they count as no change.
    static void write(const Event& event, ModelObject& row, ImageBytes image);
};

}  // namespace kelvo
