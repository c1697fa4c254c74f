/*
 * Runs undo and redo through perform, which fetches the row afresh and hands it to the step, so no
 * row is held between the two.
 */
#include "Kelvo/Services/Store/TrashUndoCommand.hpp"

#include <exception>

#include "Kelvo/Services/Store/DataController.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"

namespace kelvo {

TrashUndoCommand::TrashUndoCommand(DataController& store, ModelContext& context, const UUID& eventID, bool wasPinned)
    : QUndoCommand(QString::fromUtf8("删除日子")),
      store_(store),
      context_(context),
      eventID_(eventID),
      wasPinned_(wasPinned) {}

template <typename Step>
void TrashUndoCommand::perform(Step step) {
    try {
        const auto rows = context_.fetch(EventEntity::withID(eventID_));
        // Finding no row is not a failure: nothing is shown and the command stays on the stack.
        if (rows.empty()) return;
        step(rows.front());
    } catch (const std::exception& error) {
        store_.shell().showError(error.what());
        // QUndoStack drops an obsolete command once undo() or redo() returns.
        setObsolete(true);
    } catch (...) {
        store_.shell().showError("操作未完成");
        setObsolete(true);
    }
}

void TrashUndoCommand::undo() {
    perform([this](const auto& row) { store_.restore(row, context_, wasPinned_); });
}

void TrashUndoCommand::redo() {
    if (!pushed_) {
        // QUndoStack::push calls redo() itself, and that is the call passed over here.
        pushed_ = true;
        return;
    }
    perform([this](const auto& row) { store_.remove(row, context_, nullptr); });
}

}  // namespace kelvo
