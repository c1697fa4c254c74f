#include "Kelvo/Views/List/RowActions.hpp"

#include <exception>

namespace kelvo {

std::vector<RowMenuItem> RowActions::menuItems(bool pinned) {
    std::vector<RowMenuItem> items{{RowMenuItem::Kind::open, QStringLiteral("查看详情")},
                                   {RowMenuItem::Kind::edit, QStringLiteral("编辑日子")}};
    if (!pinned) items.push_back({RowMenuItem::Kind::pin, QStringLiteral("关注这个日子")});
    items.push_back({RowMenuItem::Kind::separator, QString()});
    items.push_back({RowMenuItem::Kind::trash, QStringLiteral("移到回收站"), true});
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
    const std::shared_ptr<ModelObject> row = query_.row(day.id());
    if (!row) return;
    try {
        services_.store.remove(row, services_.store.mainContext(), services_.undo);
    } catch (const std::exception& failure) {
        services_.router.setError(QString::fromStdString(failure.what()));
    }
}

}  // namespace kelvo
