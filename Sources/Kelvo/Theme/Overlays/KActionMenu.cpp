/*
 * Builds a trigger button and the popover of action rows it opens. A click sets the open state
 * through a binding; kPopover watches the same binding and gets a builder that creates the list
 * and fills it with the rows from the caller's function. Those rows receive a closure that sets
 * the state back to false, which is how an action closes the menu. While it is open, the list
 * handles keyboard movement itself.
 */
#include "Kelvo/Theme/Overlays/KActionMenu.hpp"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "Kelvo/Theme/Controls/KSymbolImage.hpp"
#include "Kelvo/Theme/Overlays/KOverlayModifiers.hpp"
#include "Kelvo/Theme/Text/KText.hpp"

namespace kelvo {
namespace {

// The rows of an open menu, worked by keyboard: the first row has the focus, the arrows and Tab
// move it round the rows, Return and Enter choose the focused row.
class ActionList : public QWidget {
public:
    ActionList() {
        setObjectName(QStringLiteral("actionMenuList"));
        setFixedWidth(KActionMenu::menuWidth);
    }

    // The list needs its layout installed first, since layout() is null until then. Adding to the
    // layout also makes the list the row's parent.
    void add(KActionRow* row) {
        rows_.push_back(row);
        layout()->addWidget(row);
    }

protected:
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        // The Tab reason marks this as a keyboard move, which is what the focus ring answers to.
        if (!rows_.isEmpty()) rows_.front()->setFocus(Qt::TabFocusReason);
    }

    void keyPressEvent(QKeyEvent* event) override {
        // The cast serves only to compare pointers: a focused widget that is not a row gives -1,
        // and the key goes to the base class.
        const int index = static_cast<int>(rows_.indexOf(static_cast<KActionRow*>(focusWidget())));
        if (index < 0 || rows_.isEmpty()) return QWidget::keyPressEvent(event);
        const int count = static_cast<int>(rows_.size());
        switch (event->key()) {
            case Qt::Key_Down: rows_[(index + 1) % count]->setFocus(Qt::TabFocusReason); break;
            // Adding count before subtracting keeps the index from going negative: with 3 rows, Up
            // from row 0 gives (0 + 3 - 1) % 3 = 2, the last row.
            case Qt::Key_Up: rows_[(index + count - 1) % count]->setFocus(Qt::BacktabFocusReason); break;
            case Qt::Key_Return:
            case Qt::Key_Enter: rows_[index]->click(); break;
            default: return QWidget::keyPressEvent(event);
        }
        event->accept();
    }

    // Qt passes a Tab press from the focused child up through its parents, so this override
    // catches it before the window moves the focus out of the list.
    bool focusNextPrevChild(bool next) override {
        // Tab stays among the rows, as the arrows do.
        const int index = static_cast<int>(rows_.indexOf(static_cast<KActionRow*>(focusWidget())));
        if (index < 0 || rows_.isEmpty()) return QWidget::focusNextPrevChild(next);
        const int count = static_cast<int>(rows_.size());
        // Wraps both ways: with 3 rows, Tab from row 2 gives 3 % 3 = 0, and Backtab from row 0
        // gives 2.
        rows_[(index + (next ? 1 : count - 1)) % count]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }

private:
    QList<KActionRow*> rows_;
};

}  // namespace

KActionMenu::KActionMenu(const QString& title, const std::string& symbol, Actions actions, QWidget* parent)
    : KActionMenu(title, symbol, std::move(actions), TriggerLook{}, parent) {}

KActionMenu::KActionMenu(const QString& title, const std::string& symbol, Actions actions, TriggerLook look,
                         QWidget* parent)
    : KPlainButton(parent) {
    setAccessibleName(title);
    auto* label = new QWidget;
    auto* row = new QHBoxLayout(label);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    row->addWidget(new KSymbolImage(symbol, look.points, true, look.colour));
    row->addWidget(new KText(title, look.points, QFont::Normal, look.colour));
    auto* chevron = new KSymbolImage("chevron.down", chevronPoints, false, look.colour);
    chevron->setObjectName(QStringLiteral("chevron"));
    row->addWidget(chevron);
    setContent(label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    // The lambdas below capture the binding by value and share the one state behind it.
    KBinding<bool> open = open_.binding();
    connect(this, &QAbstractButton::clicked, this, [open] { open.set(true); });
    kPopover(this, open, title, false, 22, [open, actions = std::move(actions)]() -> QWidget* {
        auto* list = new ActionList;
        // The layout must exist before the loop calls add. Its margins leave the rows 240 - 2 * 10
        // = 220 wide.
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(10, 10, 10, 10);
        rows->setSpacing(4);
        for (KActionRow* action : actions([open] { open.set(false); })) list->add(action);
        return list;
    });
}

}  // namespace kelvo
