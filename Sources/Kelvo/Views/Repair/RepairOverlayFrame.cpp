/*
 * Builds the shell of the repair overlays and swaps the body inside it. The constructor lays out
 * header, two dividers and footer, then puts a blank body between the dividers; later bodies
 * replace it through setBody, which also repairs the Tab order. Subclasses make their content in
 * rebuild and ask for it through rebuildLater, which folds several requests into one queued call.
 * setCardList wraps cards in a scroll view and carries the scroll position over from the previous
 * list. The size is settled when the overlay is shown, and colours are looked up while painting.
 */
#include "Kelvo/Views/Repair/RepairOverlayFrame.hpp"

#include <algorithm>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

#include "Kelvo/Theme/Containers/KDivider.hpp"
#include "Kelvo/Theme/Containers/KScrollView.hpp"
#include "Kelvo/Theme/Controls/KButton.hpp"
#include "Kelvo/Theme/Controls/KSymbolImage.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/KRoundedFill.hpp"
#include "Kelvo/Theme/Overlays/KDialogHeader.hpp"
#include "Kelvo/Theme/Overlays/KOverlayModifiers.hpp"
#include "Kelvo/Theme/Text/KText.hpp"
#include "Kelvo/Views/Repair/RepairTexts.hpp"

namespace kelvo {

RepairOverlayFrame::RepairOverlayFrame(const QString& title, const QString& closeLabel, QSize largest,
                                       QWidget* footerLeading, QWidget* parent)
    : QWidget(parent),
      largest_(largest),
      header_(new KDialogHeader(closeLabel, new KText(title, titlePoints, QFont::Medium, ThemeColorSlot::textPrimary))),
      done_(new KPrimaryButton(QString::fromUtf8(RepairTexts::doneButton))),
      footerLeading_(footerLeading),
      layout_(new QVBoxLayout(this)) {
    header_->title()->setAccessibleName(title);
    done_->setAccessibleName(done_->text());
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);

    auto* headerRow = new QHBoxLayout;
    headerRow->setContentsMargins(padding, headerVerticalPadding, padding, headerVerticalPadding);
    headerRow->addWidget(header_);
    layout_->addLayout(headerRow);
    layout_->addWidget(new KDivider);
    // Both dividers are added before any body exists. The items are then header 0, divider 1,
    // divider 2, footer 3, so a body inserted at index 2 lands between the dividers.
    layout_->addWidget(new KDivider);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(padding, footerVerticalPadding, padding, footerVerticalPadding);
    // The leading widget is optional; with null the stretch still keeps the done button at the
    // trailing edge.
    if (footerLeading) footer->addWidget(footerLeading, 0, Qt::AlignVCenter);
    footer->addStretch(1);
    footer->addWidget(done_, 0, Qt::AlignVCenter);
    layout_->addLayout(footer);
    // Between the dividers, once the footer is in place for the Tab order.
    setBody(new QWidget);

    // The environment is looked up at the click, when the overlay is in place, not while it is
    // being constructed.
    connect(done_, &QAbstractButton::clicked, this, [this] { KEnv::of(this).dismiss(); });
}

void RepairOverlayFrame::setBody(QWidget* body) {
    if (body_) {
        layout_->replaceWidget(body_, body);
        body_->hide();
        // Deletion waits for the event loop, since the old body may hold the control whose signal
        // is still being handled. It is hidden first because it remains a child of the frame until
        // then.
        body_->deleteLater();
    } else {
        layout_->insertWidget(2, body, 1);
    }
    // Must be set before the Tab order is mended, which searches inside body_.
    body_ = body;
    layout_->setStretchFactor(body_, 1);
    keepFooterLastInTabOrder();
}

// Walks the focus chain once round from the frame to find the body's last focusable widget, then
// hangs the footer's controls behind it.
void RepairOverlayFrame::keepFooterLastInTabOrder() {
    QWidget* last = nullptr;
    for (QWidget* widget = nextInFocusChain(); widget && widget != this; widget = widget->nextInFocusChain()) {
        // Qt orders only widgets that take focus.
        if ((widget == body_ || body_->isAncestorOf(widget)) && widget->focusPolicy() != Qt::NoFocus) last = widget;
    }
    // A body without focusable widgets, such as a plain empty state, leaves the order as it is.
    if (!last) return;
    // A leading widget that Tab cannot reach, such as a plain note, is left out and the done
    // button follows the body directly.
    if (footerLeading_ && footerLeading_->focusPolicy() & Qt::TabFocus) {
        // setTabOrder places its second widget right after the first, so the links are made in
        // sequence: body, leading part, done button.
        QWidget::setTabOrder(last, footerLeading_);
        last = footerLeading_;
    }
    QWidget::setTabOrder(last, done_);
}

void RepairOverlayFrame::setCardList(const std::vector<QWidget*>& cards) {
    // The offset is read before setBody retires the old view. A blank body or an empty state fails
    // the cast and counts as offset 0.
    const auto* previous = qobject_cast<KScrollView*>(body_);
    const int offset = previous ? previous->verticalScrollBar()->value() : 0;
    auto* list = new QWidget;
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(listHorizontalPadding, listVerticalPadding, listHorizontalPadding, listVerticalPadding);
    layout->setSpacing(listSpacing);
    for (QWidget* card : cards) layout->addWidget(card);
    // The stretch takes the height left over, so a few cards stay at the top at their own height.
    layout->addStretch(1);
    auto* scroll = new KScrollView(false, list);
    setBody(scroll);
    if (offset > 0) {
        // Once the new list has its height.
        QPointer<KScrollView> guarded(scroll);
        QMetaObject::invokeMethod(
            scroll,
            [guarded, offset] {
                // The scroll bar bounds the value to its range: with an old offset of 300 and a
                // new maximum of 120, the list ends at 120. The guard covers a view that has been
                // deleted by then.
                if (guarded) guarded->verticalScrollBar()->setValue(offset);
            },
            Qt::QueuedConnection);
    }
}

void RepairOverlayFrame::presentConfirmation(const QString& title, KBinding<bool> shown, const QString& actionTitle,
                                             KDialogButton::Role actionRole, std::function<void()> cancel,
                                             std::function<void()> act, std::function<QString()> message) {
    // The message is handed on as a function, not as a finished text, because it depends on the
    // choice being confirmed. The builder makes new buttons at each call and copies the callbacks
    // into the connections, so it can run more than once.
    kAlert(this, title, std::move(shown),
           [actionTitle, actionRole, cancel = std::move(cancel), act = std::move(act)] {
               auto* cancelButton =
                   new KDialogButton(QString::fromUtf8(RepairTexts::cancelAction), KDialogButton::Role::cancel);
               cancelButton->setAccessibleName(cancelButton->text());
               // The button is its own context object, so the connection ends with it.
               QObject::connect(cancelButton, &QAbstractButton::clicked, cancelButton, cancel);
               auto* action = new KDialogButton(actionTitle, actionRole);
               action->setAccessibleName(action->text());
               action->setDefault(true);
               QObject::connect(action, &QAbstractButton::clicked, action, act);
               return QList<KDialogButton*>{cancelButton, action};
           },
           std::move(message));
}

void RepairOverlayFrame::rebuildLater() {
    // Three requests before the event loop runs again lead to one rebuild.
    if (rebuildScheduled_) return;
    rebuildScheduled_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before rebuild, so a request made during the rebuild schedules another
            // instead of being lost.
            rebuildScheduled_ = false;
            rebuild();
        },
        Qt::QueuedConnection);
}

QWidget* RepairOverlayFrame::emptyState(const std::string& symbol, const QString& title, const QString& detail) {
    auto* state = new QWidget;
    auto* layout = new QVBoxLayout(state);
    layout->setSpacing(emptySpacing);
    // Equal stretches here and at the end centre the content vertically.
    layout->addStretch(1);
    layout->addWidget(new KSymbolImage(symbol, emptySymbolPoints, false, ThemeColorSlot::textSecondary), 0,
                      Qt::AlignHCenter);
    auto* titleText = new KText(title, emptyTitlePoints, QFont::Normal, ThemeColorSlot::textSecondary);
    titleText->setObjectName(QStringLiteral("emptyTitle"));
    layout->addWidget(titleText, 0, Qt::AlignHCenter);
    if (!detail.isEmpty()) {
        auto* detailText = new KText(detail, emptyDetailPoints, QFont::Normal, ThemeColorSlot::textSecondary);
        detailText->setObjectName(QStringLiteral("emptyDetail"));
        layout->addWidget(detailText, 0, Qt::AlignHCenter);
    }
    layout->addStretch(1);
    return state;
}

QWidget* RepairOverlayFrame::footerNote(const QString& text) {
    auto* note = new KText(text, notePoints, QFont::Normal, ThemeColorSlot::textSecondary);
    note->setObjectName(QStringLiteral("footerNote"));
    return note;
}

QSize RepairOverlayFrame::sizeHint() const {
    const QSizeF room = KEnv::of(this).overlayAvailableSize;
    // Each side is limited on its own: a largest size of 560 by 540 in a room of 500 by 700 gives
    // 500 by 540.
    return {static_cast<int>(std::min<qreal>(largest_.width(), room.width())),
            static_cast<int>(std::min<qreal>(largest_.height(), room.height()))};
}

void RepairOverlayFrame::showEvent(QShowEvent* event) {
    // Fixed anew at each show, so an overlay shown again takes the room available then.
    setFixedSize(sizeHint());
    QWidget::showEvent(event);
}

void RepairOverlayFrame::paintEvent(QPaintEvent*) {
    const KEnv& env = KEnv::of(this);
    QPainter(this).fillRect(rect(), themeColor(env.theme, ThemeColorSlot::background, env.dark));
}

void RepairOverlayFrame::keyPressEvent(QKeyEvent* event) {
    // Covers the main Return key and the keypad's Enter. With the done button disabled the key
    // falls through to QWidget like other keys.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && done_->isEnabled()) {
        done_->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The layout belongs to the card, and callers fill it through column().
RepairCard::RepairCard(QWidget* parent) : QWidget(parent), column_(new QVBoxLayout(this)) {
    column_->setContentsMargins(padding, padding, padding, padding);
    column_->setSpacing(spacing);
}

void RepairCard::paintEvent(QPaintEvent*) {
    const KEnv& env = KEnv::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    fillRoundedRect(painter, QRectF(rect()), radius, themeColor(env.theme, ThemeColorSlot::cardBackground, env.dark));
}

}  // namespace kelvo
