/*
 * Builds and paints the festival library dialog on top of FestivalLibraryModel, which holds the
 * section, the search and the rows. Input goes one way: a pill or typed text calls the model, and
 * an add click passes from the button through the action and the row to the model's add. Changes
 * come back as signals: rowsChanged updates the fixed texts and rebuilds the list, marksChanged
 * refreshes the present rows in place, errorChanged drives the alert. Rows keep only an index into
 * the model, so they must not outlive the row list they were built from.
 */
#include "Kelvo/Views/Festivals/FestivalPickerView.hpp"

#include <algorithm>
#include <cmath>

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "Kelvo/Theme/Containers/KDivider.hpp"
#include "Kelvo/Theme/Containers/KScrollView.hpp"
#include "Kelvo/Theme/Controls/KButton.hpp"
#include "Kelvo/Theme/Controls/KPillSelector.hpp"
#include "Kelvo/Theme/Controls/KSymbolImage.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/KRoundedFill.hpp"
#include "Kelvo/Theme/Environment/ThemeColor.hpp"
#include "Kelvo/Theme/Overlays/KDialogHeader.hpp"
#include "Kelvo/Theme/Overlays/KOverlayModifiers.hpp"
#include "Kelvo/Theme/Text/KEntryLook.hpp"
#include "Kelvo/Theme/Text/KLineEdit.hpp"
#include "Kelvo/Theme/Text/KText.hpp"
#include "Kelvo/Theme/Text/KTypography.hpp"
#include "Kelvo/Views/Festivals/FestivalTexts.hpp"
#include "Kelvo/Views/MainWindow/ViewServices.hpp"
#include "KelvoIconLibrary/SymbolLibrary.hpp"

namespace kelvo {
namespace {

// The search box's rounded card behind the magnifier, the field and the count.
class SearchBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Reads KEnv at each paint, so a theme or dark-mode change shows at the next repaint with
    // nothing cached.
    void paintEvent(QPaintEvent*) override {
        const KEnv& env = KEnv::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        fillRoundedRect(painter, QRectF(rect()), FestivalPickerView::searchRadius,
                        themeColor(env.theme, ThemeColorSlot::cardBackground, env.dark));
    }
};

// The line whose entry look follows the theme's font scale at each paint.
class SearchLine : public KLineEdit {
public:
    using KLineEdit::KLineEdit;

protected:
    void paintEvent(QPaintEvent* event) override {
        // Has to precede the base paint, which draws with whatever look the field has at that
        // moment.
        applyEntryLook(*this, FestivalPickerView::searchPoints);
        KLineEdit::paintEvent(event);
    }
};

// The text in a box of its own, so the padding above and below counts in the list's layout.
QWidget* padded(KText* text, int top, int bottom, Qt::Alignment alignment) {
    // Created without a parent: the layout it is later added to adopts it. The text becomes a
    // direct child of the box, which listTexts relies on, and is deleted along with it when the
    // list is rebuilt.
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, top, 0, bottom);
    column->addWidget(text, 0, alignment);
    return box;
}

}  // namespace

FestivalAddedMark::FestivalAddedMark(const QString& accessibleName, QWidget* parent) : QWidget(parent) {
    registerFactory();
    setAccessibleName(accessibleName);
    // Fixed both ways, so a layout gives the mark its sizeHint and the width worked out there is
    // the width painted.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Only the symbol, gap and text widths grow with the font scale; the padding stays. At scale 1 the
// width is 2 * 15 + (14 + 7 + 39) = 90, at 1.5 it is 30 + 90 = 120, the same as the slot width in
// FestivalLibraryAction::sizeHint. Changing one of these constants alone would break that match.
QSize FestivalAddedMark::sizeHint() const {
    const ThemeTokens& theme = KEnv::of(this).theme;
    const qreal scale = theme.fontScale;
    const FittedLine text = TextFitting::fitLine(
        {{QString::fromUtf8(FestivalTexts::added),
          KTypography::scaled(theme, FestivalLibraryAction::labelPoints, QFont::Medium)}},
        textWidth * scale, {});
    return {static_cast<int>(std::ceil(2 * horizontalPadding + (symbolWidth + spacing + textWidth) * scale)),
            static_cast<int>(std::ceil(2 * verticalPadding + text.height()))};
}

// Lays the mark out from the left with the same constants as sizeHint, and centres the check and
// the text on the widget's middle height.
void FestivalAddedMark::paintEvent(QPaintEvent*) {
    const KEnv& env = KEnv::of(this);
    const qreal scale = env.theme.fontScale;
    const QColor accent = themeColor(env.theme, ThemeColorSlot::accent, env.dark);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal middle = height() / 2.0;
    // The symbol is no larger than the label's point size: min(14, 13) gives 13 at scale 1. The
    // spare 1 is split, so the check starts at 15 + 0.5 = 15.5.
    const qreal symbolSide = std::min(symbolWidth, FestivalLibraryAction::labelPoints) * scale;
    // Without a symbol image only the check is left out; the text keeps its place, since its
    // position is computed from the constants.
    if (const auto check = SymbolLibrary::image("checkmark")) {
        const qreal left = horizontalPadding + (symbolWidth * scale - symbolSide) / 2;
        check->draw(painter, QRectF(left, middle - symbolSide / 2, symbolSide, symbolSide), accent);
    }
    // The same text, font and width limit as in sizeHint; if they differed, the measured height
    // would no longer fit what is drawn.
    const FittedLine text = TextFitting::fitLine(
        {{QString::fromUtf8(FestivalTexts::added),
          KTypography::scaled(env.theme, FestivalLibraryAction::labelPoints, QFont::Medium)}},
        textWidth * scale, {});
    // Centres the text in its 39-wide column. A text 35 wide at scale 1 starts at 15 + 21 + 2 =
    // 38.
    const qreal textLeft = horizontalPadding + (symbolWidth + spacing) * scale + (textWidth * scale - text.width) / 2;
    KTypography::drawLine(painter, text, QPointF(textLeft, middle - text.height() / 2), accent);
}

FestivalLibraryAction::FestivalLibraryAction(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

// Shows either the button or the mark, and swaps the child widget only when the added state
// changes. Otherwise the present button is kept, so keyboard focus on it survives a refresh.
void FestivalLibraryAction::setState(bool added, const QString& name, bool enabled) {
    // Set first, because the button and the mark below take their accessible names from this one.
    setAccessibleName(FestivalTexts::actionLabel(added, name.toStdString()));
    // stated_ lets the first call through: added_ starts as false, so a first setState(false, ...)
    // would otherwise look unchanged and no button would be made.
    if (stated_ && added == added_) {
        if (button_) {
            button_->setEnabled(enabled);
            button_->setAccessibleName(accessibleName());
        }
        return;
    }
    stated_ = true;
    added_ = added;
    if (content_) {
        // Hidden at once, so the layout stops giving it room beside its successor. Deletion waits
        // for the event loop, so a button is not destroyed while its own clicked signal is still
        // being handled.
        content_->hide();
        content_->deleteLater();
    }
    // Cleared before the choice below, so button() is null while the mark is shown and never
    // points to the widget awaiting deletion.
    button_ = nullptr;
    if (added) {
        content_ = new FestivalAddedMark(accessibleName());
    } else {
        button_ = new KGhostButton(QString::fromUtf8(FestivalTexts::add));
        button_->setSystemImage("plus");
        button_->setAccessibleName(accessibleName());
        button_->setEnabled(enabled);
        button_->setFocusPolicy(Qt::StrongFocus);
        // Forwards signal to signal; the action does not change its own state on a click, but
        // waits for the next setState.
        connect(button_, &QAbstractButton::clicked, this, &FestivalLibraryAction::addClicked);
        content_ = button_;
    }
    layout()->addWidget(content_);
    // QLayout::addWidget takes no alignment, so it is set afterwards. It keeps the content at its
    // own size in the middle of a larger slot.
    layout()->setAlignment(content_, Qt::AlignCenter);
}

QSize FestivalLibraryAction::sizeHint() const {
    const qreal scale = KEnv::of(this).theme.fontScale;
    // Before the first setState there is no content. QSize() is -1 by -1, so the slot's own size
    // wins both comparisons below.
    const QSize content = content_ ? content_->sizeHint() : QSize();
    // The slot is a minimum, and wider or taller content extends it. At scale 1.5 it is 30 + 60 *
    // 1.5 = 120 wide and 36 * 1.5 = 54 high.
    return {std::max(content.width(), static_cast<int>(std::ceil(slotBaseWidth + slotScaledWidth * scale))),
            std::max(content.height(), static_cast<int>(std::ceil(slotHeight * scale)))};
}

// Name, icon and calendar kind are read once here, while refresh reads the parts that can change.
// The index must be valid in the model's present rows, because the model looks it up with a range
// check that throws.
FestivalLibraryRow::FestivalLibraryRow(FestivalLibraryModel& model, std::size_t index, QWidget* parent)
    : QWidget(parent),
      model_(model),
      index_(index),
      tileSlot_(new QWidget),
      name_(new KText(model.name(index), namePoints, QFont::Medium, ThemeColorSlot::textPrimary)),
      detail_(new KText({}, detailPoints, QFont::Normal, ThemeColorSlot::textSecondary)),
      action_(new FestivalLibraryAction) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, verticalPadding, 0, verticalPadding);
    layout->setSpacing(spacing);
    // The tile is painted by the row, over this empty place.
    tileSlot_->setFixedSize(static_cast<int>(tileSize), static_cast<int>(tileSize));
    // Lets mouse events over the empty place reach the row, which paints the tile there.
    tileSlot_->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(tileSlot_, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(textSpacing);
    texts->addWidget(name_);
    texts->addWidget(detail_);
    layout->addLayout(texts, 1);
    layout->addWidget(action_, 0, Qt::AlignVCenter);
    action_->setObjectName(QStringLiteral("festival.row.%1.action").arg(index));
    tile_ = KIconTile{std::nullopt, model.calendarKind(index), model.icon(index), tileSize, std::nullopt,
                      model.name(index).toStdString(), std::nullopt};
    // Only asks the model to add. The mark changes later, when marksChanged leads to refresh.
    connect(action_, &FestivalLibraryAction::addClicked, this, [this] { model_.add(index_); });
    refresh();
}

// Called at the end of construction and on each marksChanged. The name label is not read again, as
// the index still means the same festival or term until the list is rebuilt.
void FestivalLibraryRow::refresh() {
    detail_->setText(model_.detail(index_));
    action_->setState(model_.isAdded(index_), model_.name(index_), model_.isEnabled(index_));
}

void FestivalLibraryRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The layout decides where the slot lies, and its geometry is in the row's coordinates, so the
    // tile follows any resize.
    tile_.paint(painter, tileSlot_->geometry().topLeft(), KEnv::of(this));
}

// Both public constructors create the model without a parent and hand it to the private one, which
// takes ownership.
FestivalPickerView::FestivalPickerView(ViewServices& services, EventQuery& days, QWidget* parent)
    : FestivalPickerView(services, new FestivalLibraryModel(services, days), parent) {}

FestivalPickerView::FestivalPickerView(ViewServices& services, EventQuery& days, std::vector<Festival> festivals,
                                       QWidget* parent)
    : FestivalPickerView(services, new FestivalLibraryModel(services, days, std::move(festivals)), parent) {}

FestivalPickerView::FestivalPickerView(ViewServices&, FestivalLibraryModel* model, QWidget* parent)
    : QWidget(parent),
      model_(model),
      header_(new KDialogHeader(QString::fromUtf8(FestivalTexts::closeLabel),
                                new KText(QString::fromUtf8(FestivalTexts::title), titlePoints, QFont::Medium,
                                          ThemeColorSlot::textPrimary))),
      subtitle_(new KText({}, subtitlePoints, QFont::Normal, ThemeColorSlot::textSecondary)),
      sections_(new KPillSelector),
      search_(new SearchLine),
      count_(new KText({}, countPoints, QFont::Normal, ThemeColorSlot::textSecondary)),
      scroll_(nullptr),
      list_(new QWidget),
      footer_(new KText({}, footerPoints, QFont::Normal, ThemeColorSlot::textSecondary)) {
    setObjectName(QStringLiteral("festivalPicker"));
    // From here the view owns the model, so its lifetime ends with the view's.
    model_->setParent(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QVBoxLayout;
    header->setContentsMargins(padding, padding, padding, padding);
    header->setSpacing(headerSpacing);
    header_->title()->setAccessibleName(QString::fromUtf8(FestivalTexts::title));
    header->addWidget(header_);
    header->addWidget(subtitle_);
    layout->addLayout(header);

    auto* controls = new QVBoxLayout;
    controls->setContentsMargins(padding, 0, padding, controlsBottomPadding);
    controls->setSpacing(controlsSpacing);
    sections_->setObjectName(QStringLiteral("festival.sections"));
    // The pills are in the order of sectionTitles(), while the selection handler and followSection
    // index sections(). The two lists must therefore keep the same order.
    sections_->setOptions(FestivalLibraryModel::sectionTitles());
    controls->addWidget(sections_, 0, Qt::AlignLeft);
    auto* box = new SearchBox;
    auto* boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(searchPadding, searchPadding, searchPadding, searchPadding);
    boxRow->setSpacing(searchSpacing);
    boxRow->addWidget(new KSymbolImage("magnifyingglass", searchPoints, true, ThemeColorSlot::textSecondary), 0,
                      Qt::AlignVCenter);
    search_->setObjectName(QStringLiteral("festival.search"));
    // SearchBox already paints the card around the field, so the line edit's own frame would be a
    // second border.
    search_->setFrame(false);
    search_->setAccessibleName(QString::fromUtf8(FestivalTexts::searchLabel));
    boxRow->addWidget(search_, 1);
    count_->setObjectName(QStringLiteral("festival.count"));
    boxRow->addWidget(count_, 0, Qt::AlignVCenter);
    controls->addWidget(box);
    layout->addLayout(controls);

    auto* listColumn = new QVBoxLayout(list_);
    listColumn->setContentsMargins(padding, 0, padding, 0);
    listColumn->setSpacing(0);
    // Built here and not in the initializer list: scroll_ is declared before list_, so list_ would
    // not yet be initialized there.
    scroll_ = new KScrollView(true, list_);
    scroll_->setObjectName(QStringLiteral("festival.list"));
    // The only stretch in the dialog's column, so the list takes the height that header, controls
    // and footer leave.
    layout->addWidget(scroll_, 1);

    auto* footerRow = new QHBoxLayout;
    footerRow->setContentsMargins(footerPadding, footerPadding, footerPadding, footerPadding);
    footer_->setObjectName(QStringLiteral("festival.footer"));
    footerRow->addWidget(footer_, 0, Qt::AlignHCenter);
    layout->addLayout(footerRow);

    // The pill index is a position in sections(); at() throws for one outside it.
    connect(sections_, &KPillSelector::selectionWritten, this, [this](int index) {
        model_->setSection(FestivalLibraryModel::sections().at(static_cast<std::size_t>(index)));
    });
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { model_->setSearch(text); });
    // Texts first, then rows. Both read the model's new state, and this handler replaces the row
    // widgets, so no row may be used across it.
    connect(model_, &FestivalLibraryModel::rowsChanged, this, [this] {
        followSection();
        rebuildList();
    });
    // The rows are the same, so the widgets stay and only re-read their state; scroll position and
    // focus are kept.
    connect(model_, &FestivalLibraryModel::marksChanged, this, [this] {
        for (FestivalLibraryRow* row : rows_) row->refresh();
    });

    FestivalLibraryModel* shownModel = model_;
    // The alert is bound to whether the model has an error. Writing false to the binding and
    // pressing the OK button both end in clearError, and errorChanged tells the binding to read
    // again.
    kAlert(this, QString::fromUtf8(FestivalTexts::addFailedTitle),
           KBinding<bool>::property(
               shownModel, [shownModel] { return shownModel->error().has_value(); },
               [shownModel](const bool& value) {
                   if (!value) shownModel->clearError();
               },
               &FestivalLibraryModel::errorChanged),
           [shownModel] {
               auto* ok = new KDialogButton(QString::fromUtf8(FestivalTexts::okAction));
               ok->setAccessibleName(ok->text());
               ok->setDefault(true);
               QObject::connect(ok, &QAbstractButton::clicked, shownModel, [shownModel] { shownModel->clearError(); });
               return QList<KDialogButton*>{ok};
           },
           [shownModel] { return shownModel->error().value_or(QString()); });

    // Signals sent while the model was being constructed came before these connections, so the
    // first state is drawn by hand in the order used for rowsChanged.
    followSection();
    rebuildList();
}

// Copies the section, fixed texts, search and count from the model into the controls. It also runs
// after each search change, so it must not disturb a field being typed in.
void FestivalPickerView::followSection() {
    const auto all = FestivalLibraryModel::sections();
    const auto position = std::find(all.begin(), all.end(), model_->section()) - all.begin();
    sections_->setSelection(static_cast<int>(position));
    subtitle_->setText(model_->subtitle());
    footer_->setText(model_->footer());
    search_->setPlaceholderText(model_->placeholder());
    // Typing already holds the text; a section change cleared it.
    if (search_->text() != model_->search()) {
        // Without the blocker, textChanged would send the text straight back to setSearch during
        // the model's own notification. Example: with 中秋 typed, a pill press empties the model's
        // search, and the field is emptied here silently.
        const QSignalBlocker quiet(search_);
        search_->setText(model_->search());
    }
    count_->setText(model_->countText());
}

// Deletes the list's widgets and builds them again from the model's rows. A season header goes
// above its row and a divider below it, each only where the model asks for one.
void FestivalPickerView::rebuildList() {
    QLayout* column = list_->layout();
    // Only a pill or the search field rebuilds the list, never a control inside it.
    while (QLayoutItem* item = column->takeAt(0)) {
        // The closing stretch is an item without a widget; widget() is then null and deleting null
        // does nothing.
        delete item->widget();
        delete item;
    }
    // The row widgets were just deleted, so these pointers must go before anything reads rows_
    // again.
    rows_.clear();
    auto* listColumn = static_cast<QVBoxLayout*>(column);
    // With no rows the loop below does not run, and this line and the stretch are the whole list.
    if (model_->showsNoMatch()) {
        auto* none = new KText(QString::fromUtf8(FestivalTexts::noMatch), noMatchPoints, QFont::Normal,
                               ThemeColorSlot::textSecondary);
        none->setObjectName(QStringLiteral("festival.noMatch"));
        listColumn->addWidget(padded(none, noMatchPadding, noMatchPadding, Qt::AlignHCenter));
    }
    for (std::size_t index = 0; index < model_->rows().size(); ++index) {
        if (const auto season = model_->seasonHeader(index)) {
            auto* header = new KText(*season, seasonPoints, QFont::Medium, ThemeColorSlot::textSecondary);
            header->setObjectName(QStringLiteral("festival.season"));
            listColumn->addWidget(padded(header, seasonTopPadding, seasonBottomPadding, Qt::Alignment()));
        }
        auto* row = new FestivalLibraryRow(*model_, index);
        rows_.push_back(row);
        listColumn->addWidget(row);
        if (model_->dividerAfter(index)) listColumn->addWidget(new KDivider);
    }
    // Takes the spare height when the rows are few, so they stay at the top instead of spreading
    // out.
    listColumn->addStretch(1);
}

// Walks the layout, not the child list, so the order is the one on screen. The stretch has no
// widget and is skipped, as are rows, whose name and detail texts do not belong here.
std::vector<KText*> FestivalPickerView::listTexts() const {
    std::vector<KText*> texts;
    for (int position = 0; position < list_->layout()->count(); ++position) {
        QWidget* item = list_->layout()->itemAt(position)->widget();
        if (!item || qobject_cast<FestivalLibraryRow*>(item)) continue;
        for (auto* text : item->findChildren<KText*>(Qt::FindDirectChildrenOnly)) texts.push_back(text);
    }
    return texts;
}

// The largest size, cut down to the room available to overlays: a room of 500 by 900 gives 500 by
// 640.
QSize FestivalPickerView::sizeHint() const {
    const QSizeF room = KEnv::of(this).overlayAvailableSize;
    return {static_cast<int>(std::min<qreal>(largestWidth, room.width())),
            static_cast<int>(std::min<qreal>(largestHeight, room.height()))};
}

void FestivalPickerView::showEvent(QShowEvent* event) {
    // Fixed anew at each show from the room at that moment, before the base class handles the
    // event.
    setFixedSize(sizeHint());
    QWidget::showEvent(event);
}

void FestivalPickerView::paintEvent(QPaintEvent*) {
    const KEnv& env = KEnv::of(this);
    QPainter(this).fillRect(rect(), themeColor(env.theme, ThemeColorSlot::background, env.dark));
}

}  // namespace kelvo
