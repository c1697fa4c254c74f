/*
 * Makes a titled field and clears its content's alignment, so that the layout stretches the
 * content across the column.
 */
#include "Kelvo/Views/Editor/EditorWideField.hpp"

#include <QLayout>

#include "Kelvo/Theme/Controls/KField.hpp"

namespace kelvo {

KField* editorWideField(const QString& title, QWidget* content) {
    auto* field = new KField(title, content);
    field->layout()->setAlignment(content, Qt::Alignment());
    return field;
}

}  // namespace kelvo
