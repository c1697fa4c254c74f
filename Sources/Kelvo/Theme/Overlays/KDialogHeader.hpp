#pragma once

#include <QWidget>

namespace kelvo {

class KIconButton;

// A title on the leading edge and an "xmark" button that closes the overlay the header stands in
// (nothing outside an overlay); the close label is the button's tooltip and accessible name.
class KDialogHeader : public QWidget {
    Q_OBJECT

public:
    KDialogHeader(const QString& closeLabel, QWidget* title, QWidget* parent = nullptr);

    static constexpr int spacing = 12;
    static constexpr qreal closeHitSize = 32;

    QWidget* title() const { return title_; }
    KIconButton* closeButton() const { return close_; }

private:
    QWidget* title_;
    KIconButton* close_;
};

}  // namespace kelvo
