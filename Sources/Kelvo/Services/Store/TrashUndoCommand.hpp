#pragma once

#include <QUndoCommand>

#include "KelvoCore/Support/UUID.hpp"
#include "KelvoPlatform/ModelStore/ModelContext.hpp"

namespace kelvo {

class DataController;

// "删除日子" on the application's undo stack. It names the day by id only and finds it at each step,
// so a day purged meanwhile is left alone. A failure goes to the main window's error alert and
// retires the command; no exception leaves it.
class TrashUndoCommand : public QUndoCommand {
public:
    TrashUndoCommand(DataController& store, ModelContext& context, const UUID& eventID, bool wasPinned);

    // Restores the day, pinned again when it was.
    void undo() override;
    // Trashes it again; the first call does nothing, since the day is in the trash when pushed.
    void redo() override;

private:
    template <typename Step>
    void perform(Step step);

    DataController& store_;
    ModelContext& context_;
    UUID eventID_;
    bool wasPinned_;
    bool pushed_ = false;
};

}  // namespace kelvo
