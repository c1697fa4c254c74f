#pragma once

#include <functional>

#include <QString>

#include "Kelvo/Theme/Environment/KBinding.hpp"
#include "Kelvo/Views/Editor/EditorModel.hpp"

namespace kelvo {

// A kit binding over a piece of the editor's state; every change of the model is its notice.
template <class T>
KBinding<T> modelBinding(EditorModel* model, std::function<T()> get, std::function<void(const T&)> set) {
    return KBinding<T>(std::move(get), std::move(set), [model](QObject* context, std::function<void()> handler) {
        return QObject::connect(model, &EditorModel::changed, context, [handler = std::move(handler)] { handler(); });
    });
}

// The editor's texts are UTF-8.
inline QString editorText(std::string_view value) {
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

}  // namespace kelvo
