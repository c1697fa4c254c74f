/*
 * Turns what a user does to a row into calls on the router, the pins and the store. The menu is
 * described by kinds, and the chosen kind comes back through perform, which calls the same methods
 * a direct click can use. A refused pin or a failed removal ends as text in the router's error
 * instead of leaving as an exception.
 */
#include "Kelvo/Views/List/RowActions.hpp"

#include <exception>

#include "Kelvo/Views/List/ListTexts.hpp"

namespace kelvo {

std::vector<RowMenuItem> RowActions::menuItems(bool pinned) {
    std::vector<RowMenuItem> items{{RowMenuItem::Kind::open, QString::fromUtf8(ListTexts::openAction)},
                                   {RowMenuItem::Kind::edit, QString::fromUtf8(ListTexts::editAction)}};
    // An unpinned day gets open, edit, pin, separator and trash; the pinned one gets the same list
    // without pin.
    if (!pinned) items.push_back({RowMenuItem::Kind::pin, QString::fromUtf8(ListTexts::pinAction)});
    items.push_back({RowMenuItem::Kind::separator, QString()});
    items.push_back({RowMenuItem::Kind::trash, QString::fromUtf8(ListTexts::trashAction), true});
    return items;
}

void RowActions::perform(RowMenuItem::Kind kind, const Event& day) {
    switch (kind) {
        case RowMenuItem::Kind::open: open(day); break;
        case RowMenuItem::Kind::edit: edit(day); break;
        case RowMenuItem::Kind::pin: togglePin(day); break;
        case RowMenuItem::Kind::separator: break;
        case RowMenuItem::Kind::trash: trash(day); break;
    }
}

void RowActions::open(const Event& day) { services_.router.setSelectedID(day.id()); }

void RowActions::edit(const Event& day) {
    services_.router.showMain();
    // Each call makes a new route id, so editing the same day twice gives two different routes.
    services_.router.setEditor(EditorRoute{.id = UUID::random(), .eventID = day.id(), .initialDate = std::nullopt});
}

void RowActions::togglePin(const Event& day) {
    try {
        services_.guard.requireWritableSession();
    } catch (const std::exception& refusal) {
        services_.router.setError(QString::fromStdString(refusal.what()));
        return;
    }
    services_.pins.toggle(day.id());
}

void RowActions::trash(const Event& day) {
    // The store removes a row, not a day, so the row is looked up by id. When the query has none,
    // nothing is removed and no error is shown.
    const std::shared_ptr<ModelObject> row = query_.row(day.id());
    if (!row) return;
    try {
        services_.store.remove(row, services_.store.mainContext(), services_.undo);
    } catch (const std::exception& failure) {
        services_.router.setError(QString::fromStdString(failure.what()));
    }
}

}  // namespace kelvo
