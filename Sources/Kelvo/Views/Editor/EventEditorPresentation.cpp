#include "Kelvo/Views/Editor/EventEditorPresentation.hpp"

#include "Kelvo/Theme/Overlays/KItemPresentation.hpp"
#include "Kelvo/Views/Editor/EditorTexts.hpp"

namespace kelvo {

KPresenter* presentEventEditor(QWidget* presenter, KBinding<std::optional<EditorRoute>> route, EditorServices& services,
                               FileDialogs& fileDialogs, EditorViewFactories factories) {
    return new KItemPresentation<EditorRoute>(
        presenter, route, QString::fromUtf8(EditorTexts::overlayTitle),
        [route, &services, &fileDialogs, factories](const EditorRoute& shown) {
            const UUID id = shown.id;
            auto* editor = makeEventEditor(
                shown, services, fileDialogs,
                [route, id] {
                    const auto current = route.get();
                    if (current && current->id == id) route.set(std::nullopt);
                },
                nullptr, factories);
            // The route goes when the overlay goes, however it is closed; a save still waiting for
            // the permission answer goes with it.
            route.onChange(editor, [route, id, editor] {
                const auto current = route.get();
                if (!current || current->id != id) editor->model().discard();
            });
            return editor;
        });
}

}  // namespace kelvo
