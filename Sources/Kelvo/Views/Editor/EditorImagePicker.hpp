#pragma once

#include <QObject>
#include <QPointer>

namespace kelvo {

class EditorModel;
class FileDialogs;

// Lets the user pick one picture for the day's icon: the image dialog, then the picture opened for
// the cropper on a worker (a large photo takes a moment to decode). Back on the main thread only the
// latest pick counts, and an editor closed meanwhile takes nothing. Opened: the crop sheet opens.
// Refused: "无法打开图片：" and why, in the editor's error line; nothing else changes.
class EditorImagePicker : public QObject {
    Q_OBJECT

public:
    EditorImagePicker(EditorModel* model, FileDialogs& dialogs, QObject* parent = nullptr);

    void pickImage();
    // A pick still decoding.
    bool isOpening() const { return opening_ > 0; }

signals:
    // A pick has been answered or dropped.
    void settled();

private:
    QPointer<EditorModel> model_;
    FileDialogs& dialogs_;
    unsigned generation_ = 0;
    int opening_ = 0;
};

}  // namespace kelvo
