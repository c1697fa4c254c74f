/*
 * Shows the trashed days in a scrolling column of reused row widgets, or an empty state when none
 * is listed. The model's signal runs the rebuild, which updates the footer button, swaps the body
 * if the list became empty or filled, and reloads the rows. A reload sets equal heights and has
 * the visible range bound, moving widgets between the bound map and the spare list before new ones
 * are made. Clicks go back to the model, whose later signal brings the result round again.
 */
#include "Kelvo/Views/Repair/TrashView.hpp"

#include <algorithm>

#include <QEvent>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "Kelvo/Theme/Containers/KScrollView.hpp"
#include "Kelvo/Theme/Controls/KPlainButton.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/KRoundedFill.hpp"
#include "Kelvo/Theme/Environment/ThemeColor.hpp"
#include "Kelvo/Theme/Text/KText.hpp"
#include "Kelvo/Views/MainWindow/ViewServices.hpp"
#include "Kelvo/Views/Repair/RepairTexts.hpp"

namespace kelvo {

// The labels and the button start without a parent; adding them to the layout makes this row their
// owner. The row names no day until it is bound.
TrashRow::TrashRow(QWidget* parent)
    : QWidget(parent),
      name_(new KText({}, namePoints, QFont::Medium, ThemeColorSlot::textPrimary)),
      info_(new KText({}, infoPoints, QFont::Normal, ThemeColorSlot::textSecondary)),
      restore_(new KPlainButton) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(horizontalPadding, verticalPadding, horizontalPadding, verticalPadding);
    layout->setSpacing(spacing);
    // The tile is painted by the row, over this empty place.
    auto* tileSlot = new QWidget;
    // Painting finds the slot by this name, so the two strings must stay equal.
    tileSlot->setObjectName(QStringLiteral("tileSlot"));
    tileSlot->setFixedSize(static_cast<int>(tileSize), static_cast<int>(tileSize));
    tileSlot->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(tileSlot, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(textSpacing);
    texts->addWidget(name_);
    texts->addWidget(info_);
    // The stretch gives the texts the spare width, which keeps the button at the right edge.
    layout->addLayout(texts, 1);
    // Spacing does not surround a spacer: the gap before the button is exactly its width at least.
    layout->addSpacing(minimumGap);

    restore_->setObjectName(QStringLiteral("restoreButton"));
    restore_->setContent(
        new KText(QString::fromUtf8(RepairTexts::restoreButton), restorePoints, QFont::Medium, ThemeColorSlot::accent));
    restore_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    restore_->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(restore_, 0, Qt::AlignVCenter);
    connect(restore_, &QAbstractButton::clicked, this, &TrashRow::restoreClicked);
}

// Overwrites everything that depends on the day, since a reused row still carries its former one.
// The id must change along with the texts, as the click restores by it.
void TrashRow::bind(const TrashModel::Entry& entry, const QString& info) {
    const Event& day = *entry;
    id_ = day.id();
    tile_ = KIconTile{day.iconFile(), day.calendarKind(), TrashModel::rowIcon(day), tileSize, std::nullopt,
                      day.name(),     std::nullopt};
    name_->setText(QString::fromStdString(day.name()));
    info_->setText(info);
    restore_->setAccessibleName(TrashModel::restoreLabel(day));
    // The tile belongs to this widget's own painting, so a new one needs a repaint of the row.
    update();
}

void TrashRow::paintEvent(QPaintEvent*) {
    // The layout decides where the slot lies, so the tile follows its geometry instead of
    // computing a place of its own.
    const QWidget* slot = findChild<QWidget*>(QStringLiteral("tileSlot"), Qt::FindDirectChildrenOnly);
    if (!slot) return;
    QPainter painter(this);
    tile_.paint(painter, slot->geometry().topLeft(), KEnv::of(this));
}

TrashRows::TrashRows(TrashModel& model, QWidget* parent) : KRowColumn(parent), model_(model) {}

void TrashRows::reload() {
    listed_ = model_.ordered().size();
    // Set before the placing, which leads to the binding: without it, indices still in view would
    // keep showing the old list's days.
    rebindAll_ = true;
    placeRows();
}

int TrashRows::measureRowHeight() {
    // Every row is as tall as any other: the theme's font scale alone decides.
    if (!bound_.empty()) return bound_.begin()->second->sizeHint().height();
    // With no row bound, a hidden temporary child is measured and destroyed on return. Being a
    // child, it inherits this widget's font.
    TrashRow probe(this);
    probe.hide();
    return probe.sizeHint().height();
}

void TrashRows::placeRows() {
    rowHeight_ = measureRowHeight();
    // Heights come before the visible range, which depends on them. Three days at height 62 give
    // 62, 62, 62.
    setRowHeights(std::vector<int>(listed_, rowHeight_));
    updateVisibleRows();
    update();
}

bool TrashRows::event(QEvent* event) {
    // A new font scale resizes the rows' texts, which ask their parent to lay out again.
    if (event->type() == QEvent::LayoutRequest && listed_ > 0 && measureRowHeight() != rowHeight_) placeRows();
    return QWidget::event(event);
}

std::vector<TrashRow*> TrashRows::boundRows() const {
    std::vector<TrashRow*> rows;
    for (const auto& [index, row] : bound_) rows.push_back(row);
    return rows;
}

TrashRow* TrashRows::takeRow() {
    if (!spare_.empty()) {
        TrashRow* row = spare_.back();
        spare_.pop_back();
        return row;
    }
    auto* row = new TrashRow(this);
    // The row names whatever day it shows at the moment of the click.
    connect(row, &TrashRow::restoreClicked, this, [this, row] { model_.restore(row->id()); });
    return row;
}

// Binds the half-open range from first up to, but not including, last. Going from 0...9 to first
// 3, last 13 releases rows 0, 1 and 2, keeps 3 to 9 in place, and gives the three released widgets
// to 10, 11 and 12.
void TrashRows::bindRows(std::size_t first, std::size_t last) {
    std::vector<TrashRow*> released;
    for (auto entry = bound_.begin(); entry != bound_.end();) {
        if (rebindAll_ || entry->first < first || entry->first >= last) {
            released.push_back(entry->second);
            entry = bound_.erase(entry);
        } else {
            ++entry;
        }
    }
    rebindAll_ = false;
    // Rows of the new list take the released rows first, so a focused button stays on screen.
    for (std::size_t index = first; index < last; ++index) {
        // A missing index inserts a null pointer, and the reference lets the assignments below
        // fill the map itself. A row already there skips the binding and is only placed again.
        TrashRow*& row = bound_[index];
        if (!row) {
            if (!released.empty()) {
                // Taken from the front, in list order: after a reload with the same range, each
                // index gets back the widget it had.
                row = released.front();
                released.erase(released.begin());
            } else {
                row = takeRow();
            }
            row->bind(model_.ordered()[index], model_.infoLine(index));
        }
        row->setGeometry(rowRect(index));
        row->show();
    }
    // Hidden only once the new range is served, since hiding a focused widget would move the
    // focus.
    for (TrashRow* row : released) {
        row->hide();
        spare_.push_back(row);
    }
    // Tab follows the list, whatever order the rows were made in.
    QWidget* previous = nullptr;
    // The map iterates by index, so each button is chained to the one in the next row below.
    for (const auto& [index, row] : bound_) {
        if (previous) QWidget::setTabOrder(previous, row->restoreButton());
        previous = row->restoreButton();
    }
    // Chaining the rows can leave the footer's button among them, so the nearest enclosing frame
    // moves it last again. Without such a frame nothing is done.
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto* frame = qobject_cast<RepairOverlayFrame*>(ancestor)) {
            frame->keepFooterLastInTabOrder();
            break;
        }
    }
}

// The last offset stands for the full height, so the scroll range also covers rows that have no
// widget.
QSize TrashRows::sizeHint() const { return {TrashView::largestWidth, offsets().back()}; }

namespace {

// Leaves the visible text out, because its colour depends on the list; followButton supplies it.
KPlainButton* makeEmptyButton() {
    auto* button = new KPlainButton;
    button->setObjectName(QStringLiteral("emptyTrashButton"));
    button->setAccessibleName(QString::fromUtf8(RepairTexts::emptyTrashButton));
    button->setAccessibleDescription(QString::fromUtf8(RepairTexts::emptyTrashHint));
    button->setToolTip(QString::fromUtf8(RepairTexts::emptyTrashHint));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

}  // namespace

// The base class needs the button before this class has members, so it is made as an argument and
// passed to both.
TrashView::TrashView(ViewServices& services, QWidget* parent) : TrashView(services, makeEmptyButton(), parent) {}

TrashView::TrashView(ViewServices& services, KPlainButton* emptyButton, QWidget* parent)
    : RepairOverlayFrame(QString::fromUtf8(RepairTexts::trashTitle), QString::fromUtf8(RepairTexts::trashCloseLabel),
                         QSize(largestWidth, largestHeight), emptyButton, parent),
      model_(new TrashModel(services.store, services.router, services.clock, services.defaults, this)),
      emptyButton_(emptyButton) {
    setObjectName(QStringLiteral("trashView"));
    TrashModel* model = model_;
    // The click only raises the flag; the purge runs from the dialog's confirming action.
    connect(emptyButton_, &QAbstractButton::clicked, model, [model] { model->setConfirmingEmpty(true); });
    // The model announces on a later turn than the write that caused it: rows are rebuilt outside
    // the click that removed them.
    connect(model_, &TrashModel::changed, this, &TrashView::rebuild);

    // The message is passed as a function, so the count is taken when it is asked for, not when
    // the view is built.
    presentConfirmation(QString::fromUtf8(RepairTexts::emptyTrashAlertTitle),
                        KBinding<bool>::property(
                            model, [model] { return model->confirmingEmpty(); },
                            [model](const bool& value) { model->setConfirmingEmpty(value); },
                            &TrashModel::confirmingEmptyChanged),
                        QString::fromUtf8(RepairTexts::emptyTrashAction), KDialogButton::Role::destructive,
                        [model] { model->setConfirmingEmpty(false); }, [model] { model->emptyTrash(); },
                        [model] { return model->emptyMessage(); });

    // The model's first read emitted no signal, so the first body is built here.
    rebuild();
}

void TrashView::followButton() {
    const bool active = model_->hasTrashedRows();
    emptyButton_->setEnabled(active);
    // A null text forces the first build; later calls replace it only when the colour has to
    // change.
    if (emptyButtonText_ && active == emptyButtonActive_) return;
    // Stored before the text is made, because emptyButtonColor reads it.
    emptyButtonActive_ = active;
    emptyButtonText_ =
        new KText(QString::fromUtf8(RepairTexts::emptyTrashButton), emptyButtonPoints, QFont::Normal, emptyButtonColor());
    emptyButton_->setContent(emptyButtonText_);
}

// Both showing flags start false, so the first call builds a body either way. Later calls build
// one only when the list turns empty or stops being empty, so a list that stays keeps its scroll
// area.
void TrashView::rebuild() {
    followButton();
    if (model_->ordered().empty()) {
        if (!showingEmpty_) {
            setBody(emptyState("trash", QString::fromUtf8(RepairTexts::trashEmpty),
                               QString::fromUtf8(RepairTexts::trashEmptyDetail)));
            showingEmpty_ = true;
            showingList_ = false;
            // These pointed into the body just replaced, and the accessors promise null while
            // nothing is listed.
            scroll_ = nullptr;
            rows_ = nullptr;
        }
        return;
    }
    if (!showingList_) {
        rows_ = new TrashRows(*model_);
        auto* card = new QWidget;
        auto* layout = new QVBoxLayout(card);
        layout->setContentsMargins(cardHorizontalPadding, cardVerticalPadding, cardHorizontalPadding,
                                   cardVerticalPadding);
        layout->setSpacing(0);
        layout->addWidget(rows_);
        // Keeps a short list at the top of the card.
        layout->addStretch();
        scroll_ = new KScrollView(false, card);
        scroll_->setObjectName(QStringLiteral("trashScroll"));
        // The column needs the viewport before the reload below, to tell which rows are in view.
        rows_->setViewport(scroll_->viewport());
        setBody(scroll_);
        showingList_ = true;
        showingEmpty_ = false;
    }
    rows_->reload();
}

}  // namespace kelvo
