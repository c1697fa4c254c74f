#pragma once

#include <QList>
#include <QWidget>

#include "Kelvo/Theme/Overlays/KDialogButton.hpp"

namespace kelvo {

class KDialogHeader;
class KParagraph;
class KText;

// The body of every alert, 420 wide: a header with the title, the message, and the actions at the
// trailing edge. Return presses the default action.
class KAlertContent : public QWidget {
    Q_OBJECT

public:
    KAlertContent(const QString& title, QList<KDialogButton*> actions, const QString& message, QWidget* parent = nullptr);

    static constexpr int fixedWidth = 420;
    static constexpr int padding = 26;
    static constexpr int spacing = 18;
    static constexpr int actionSpacing = 12;

    KDialogHeader* header() const { return header_; }
    KText* titleText() const { return title_; }
    KParagraph* message() const { return message_; }
    const QList<KDialogButton*>& actions() const { return actions_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    KDialogHeader* header_;
    KText* title_;
    KParagraph* message_;
    QList<KDialogButton*> actions_;
};

}  // namespace kelvo
