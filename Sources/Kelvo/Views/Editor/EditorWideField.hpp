#pragma once

#include <QString>

class QWidget;

namespace kelvo {

class KField;

// A titled field whose content fills the column, as text fields, the date field and menus do.
KField* editorWideField(const QString& title, QWidget* content);

}  // namespace kelvo
