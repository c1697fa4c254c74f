#pragma once

#include <QPointer>
#include <QWidget>

namespace kelvo {

class EditorModel;

// The edited day's icon as it will be saved, in a square of the given side: a newly cropped image
// filling a rounded square (radius 0.28 × side), else the day's tile. Follows every change of the
// editor.
class EditorIconPreview : public QWidget {
    Q_OBJECT

public:
    EditorIconPreview(EditorModel* model, qreal side, QWidget* parent = nullptr);

    qreal side() const { return side_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<EditorModel> model_;
    qreal side_;
};

}  // namespace kelvo
