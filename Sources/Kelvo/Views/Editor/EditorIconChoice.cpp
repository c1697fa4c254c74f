/*
 * Works out from the draft and the newly cropped image which icon source wins. kind() alone
 * decides the order, and the selection, the mark and the title all ask it, so they cannot
 * contradict each other. Nothing is stored: each call reads the current state.
 */
#include "Kelvo/Views/Editor/EditorIconChoice.hpp"

#include "Kelvo/Views/Editor/EditorModel.hpp"
#include "Kelvo/Views/Editor/EditorTexts.hpp"

namespace kelvo {
namespace {

// An empty file name counts as no file, so it does not hide a preset.
bool namesStoredFile(const EventDraft& draft) { return draft.iconFile() && !draft.iconFile()->empty(); }

std::optional<EventIcon> termIcon(const EventDraft& draft) {
    if (draft.recurrence() != Recurrence::solarTerm) return std::nullopt;
    return EventIcon::forTerm(draft.solarTerm());
}

}  // namespace

EditorIconChoice::Kind EditorIconChoice::kind(const EditorModel& model) {
    // The image test comes first, so a draft with both a stored file and a preset counts as
    // customImage.
    if (model.croppedImage() || namesStoredFile(model.draft())) return Kind::customImage;
    if (model.draft().presetIcon()) return Kind::preset;
    return Kind::automatic;
}

EventIcon EditorIconChoice::automaticIcon(const EventDraft& draft) {
    if (const auto term = termIcon(draft)) return *term;
    return EventIcon::automatic(draft.name(), draft.calendarKind());
}

std::optional<EventIcon> EditorIconChoice::pickerSelection(const EditorModel& model) {
    if (kind(model) == Kind::customImage) return std::nullopt;
    return model.draft().presetIcon();
}

bool EditorIconChoice::automaticMarked(const EditorModel& model) { return kind(model) == Kind::automatic; }

std::string EditorIconChoice::title(const EditorModel& model) {
    switch (kind(model)) {
        case Kind::customImage: return EditorTexts::customImageTitle;
        case Kind::automatic: return EditorTexts::automaticIconTitle;
        case Kind::preset: break;
    }
    // The dereference relies on kind(), which answers preset only while presetIcon() holds a
    // value.
    return std::string(model.draft().presetIcon()->title());
}

KIconTile EditorIconChoice::tile(const EventDraft& draft, qreal size) {
    KIconTile tile;
    tile.iconFile = draft.iconFile();
    tile.calendarKind = draft.calendarKind();
    // A preset chosen on a solar-term day wins over the term's icon.
    tile.presetIcon = draft.presetIcon() ? draft.presetIcon() : termIcon(draft);
    tile.size = size;
    tile.eventName = draft.name();
    return tile;
}

}  // namespace kelvo
