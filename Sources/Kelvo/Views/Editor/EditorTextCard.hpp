#pragma once

#include <QWidget>

namespace kelvo {

// A text entry on the card background: a filled rounded square (radius 10) in cardBackground, the
// entry padded inside it, transparent, in the system font at `points` × the font scale.
class EditorTextCard : public QWidget {
    Q_OBJECT

public:
    EditorTextCard(QWidget* entry, int padding, qreal points, QWidget* parent = nullptr);

    static constexpr qreal cornerRadius = 10;

    QWidget* entry() const { return entry_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The entry takes the look of the kit's environment.
    void applyTheme();

    QWidget* entry_;
    qreal points_;
};

}  // namespace kelvo
