#pragma once

#include <optional>

#include "Kelvo/Services/Shell/AppRouter.hpp"
#include "Kelvo/Theme/Environment/KBinding.hpp"
#include "Kelvo/Views/Editor/EventEditorView.hpp"

namespace kelvo {

class KPresenter;

// The editor as a kit overlay of `presenter` while the binding holds a route; a new route opens a
// new editor, and closing the editor clears its own route only.
KPresenter* presentEventEditor(QWidget* presenter, KBinding<std::optional<EditorRoute>> route, EditorServices& services,
                               FileDialogs& fileDialogs, EditorViewFactories factories = {});

}  // namespace kelvo
