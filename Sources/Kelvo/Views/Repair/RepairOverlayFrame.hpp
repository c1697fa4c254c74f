#pragma once

#include <functional>
#include <vector>

#include <QSize>
#include <QWidget>

#include "Kelvo/Theme/Environment/KBinding.hpp"
#include "Kelvo/Theme/Environment/ThemeColor.hpp"
#include "Kelvo/Theme/Overlays/KDialogButton.hpp"

class QVBoxLayout;

namespace kelvo {

class KDialogHeader;
class KPrimaryButton;

// What the conflict, duplicate and trash overlays share: the title with its close button, a
// divider, the body (a list, or a centred empty state), a divider, and the footer with its leading
// part and "完成". The frame takes the overlay's room up to `largest`; "完成" and Return close the
// overlay, as the close button and Esc do.
class RepairOverlayFrame : public QWidget {
    Q_OBJECT

public:
    RepairOverlayFrame(const QString& title, const QString& closeLabel, QSize largest, QWidget* footerLeading,
                       QWidget* parent = nullptr);

    static constexpr int padding = 26;
    static constexpr int headerVerticalPadding = 18;
    static constexpr int footerVerticalPadding = 16;
    static constexpr qreal titlePoints = 17;
    static constexpr qreal notePoints = 11;
    static constexpr int emptySpacing = 12;
    static constexpr qreal emptySymbolPoints = 26;
    static constexpr qreal emptyTitlePoints = 13;
    static constexpr qreal emptyDetailPoints = 11;
    static constexpr int listSpacing = 16;
    static constexpr int listHorizontalPadding = 26;
    static constexpr int listVerticalPadding = 16;

    // Puts `body` between the dividers in place of the one before, which is deleted later.
    void setBody(QWidget* body);
    // Tab goes from the header through the body to the footer; a body that makes controls later
    // calls this again, since a new control joins the end of the window's Tab order.
    void keepFooterLastInTabOrder();
    QWidget* body() const { return body_; }
    // The cards as the body, in a scroll view that keeps its place when the list is made again.
    void setCardList(const std::vector<QWidget*>& cards);
    // The confirmation alert over this overlay while `shown`: "取消" (cancel) and the action,
    // which Return presses.
    void presentConfirmation(const QString& title, KBinding<bool> shown, const QString& actionTitle,
                             KDialogButton::Role actionRole, std::function<void()> cancel, std::function<void()> act,
                             std::function<QString()> message);
    // A centred empty state: the symbol at a fixed 26 points, the title and, when given, a detail line.
    static QWidget* emptyState(const std::string& symbol, const QString& title, const QString& detail = {});
    // The footer's note, 11 points in textSecondary.
    static QWidget* footerNote(const QString& text);

    KDialogHeader* header() const { return header_; }
    KPrimaryButton* doneButton() const { return done_; }

    QSize sizeHint() const override;

protected:
    // Makes the body again from the view's data; rebuildLater runs it once on a later turn, so no
    // control is deleted inside its own click.
    virtual void rebuild() {}
    void rebuildLater();

    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QSize largest_;
    KDialogHeader* header_;
    KPrimaryButton* done_;
    QWidget* footerLeading_;
    QVBoxLayout* layout_;
    QWidget* body_ = nullptr;
    bool rebuildScheduled_ = false;
};

// A card of a repair list: the card colour with round corners behind a column of `padding` and
// `spacing`.
class RepairCard : public QWidget {
    Q_OBJECT

public:
    explicit RepairCard(QWidget* parent = nullptr);

    static constexpr qreal radius = 16;
    static constexpr int padding = 14;
    static constexpr int spacing = 10;

    QVBoxLayout* column() const { return column_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* column_;
};

}  // namespace kelvo
