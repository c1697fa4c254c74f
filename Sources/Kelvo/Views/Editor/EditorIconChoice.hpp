#pragma once

#include <optional>
#include <string>

#include "Kelvo/Theme/Days/KIconTile.hpp"
#include "KelvoCore/Editing/EventDraft.hpp"
#include "KelvoCore/Model/EventIcon.hpp"

namespace kelvo {

class EditorModel;

// Which icon the edited day will show, and how the icon fields present that choice.
class EditorIconChoice {
public:
    EditorIconChoice() = delete;

    // First that holds: a custom image (cropped here, or a stored icon file), a preset, automatic.
    enum class Kind { customImage, preset, automatic };

    static Kind kind(const EditorModel& model);
    // What the automatic choice shows: a solar-term day its term's icon, else the icon its name suggests.
    static EventIcon automaticIcon(const EventDraft& draft);
    // The picker's marked preset: none while a custom image is chosen.
    static std::optional<EventIcon> pickerSelection(const EditorModel& model);
    // Whether the picker's automatic entry is the current choice.
    static bool automaticMarked(const EditorModel& model);
    // "自定义图片", "自动匹配" or the preset's title.
    static std::string title(const EditorModel& model);
    // The tile of a day without a newly cropped image: the stored file, else the preset, else a
    // solar-term day's term icon, else what the tile reads from the name.
    static KIconTile tile(const EventDraft& draft, qreal size);
};

}  // namespace kelvo
