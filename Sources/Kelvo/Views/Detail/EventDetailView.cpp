/*
 * Builds a day's page and ties it to a DetailModel. Clicks go to the model as signals, and the
 * model's changed signal comes back through refresh(), so no click handler touches a widget
 * directly. The model is created before the widgets, because they take their first texts, symbols
 * and rows from it. Sharing runs on a separate path: the model's sharing route drives a
 * presentation whose content is built from that route.
 */
#include "Kelvo/Views/Detail/EventDetailView.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Kelvo/Theme/Containers/KScrollView.hpp"
#include "Kelvo/Theme/Controls/KButton.hpp"
#include "Kelvo/Theme/Controls/KPlainButton.hpp"
#include "Kelvo/Theme/Overlays/KItemPresentation.hpp"
#include "Kelvo/Theme/Text/KText.hpp"
#include "Kelvo/Views/Detail/DetailHeroCard.hpp"
#include "Kelvo/Views/Detail/DetailModel.hpp"
#include "Kelvo/Views/Detail/DetailTexts.hpp"
#include "Kelvo/Views/Detail/EventDetailInformationView.hpp"
#include "Kelvo/Views/MainWindow/StandInView.hpp"
#include "Kelvo/Views/MainWindow/ViewServices.hpp"

namespace kelvo {
namespace {

// The object name is read as Latin-1, so it has to be plain ASCII. The button has no parent until
// a layout adopts it.
template <class Button>
Button* topBarButton(const QString& title, const std::string& symbol, const char* name) {
    auto* button = new Button(title);
    button->setSystemImage(symbol);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

}  // namespace

// The model becomes a child of this view and lives as long as it does. `services` must outlive the
// view too, since the share content below reaches it through a plain pointer.
EventDetailView::EventDetailView(ViewServices& services, RowActions& actions, EventReference day,
                                 std::optional<Date> occurrence, QWidget* parent)
    : QWidget(parent), model_(new DetailModel(services, actions, std::move(day), occurrence, this)) {
    setObjectName(QStringLiteral("eventDetail"));
    back_ = topBarButton<KGhostButton>(model_->backLabel(), "chevron.left", "detailBack");
    share_ = topBarButton<KGhostButton>(QString::fromUtf8(DetailTexts::shareButton), "square.and.arrow.up", "detailShare");
    pin_ = topBarButton<KGhostButton>(model_->pinTitle(), model_->pinSymbolName(), "detailPin");
    edit_ = topBarButton<KPrimaryButton>(QString::fromUtf8(DetailTexts::editButton), "pencil", "detailEdit");
    hero_ = new DetailHeroCard(*model_);
    information_ = new EventDetailInformationView(model_->information());
    trash_ = new KPlainButton;
    trash_->setObjectName(QStringLiteral("detailTrash"));
    // The visible label is a KText inside the button and not the button's own text, so the name is
    // given separately.
    trash_->setAccessibleName(QString::fromUtf8(DetailTexts::trashButton));
    trash_->setFocusPolicy(Qt::StrongFocus);
    trashText_ = new KText(QString::fromUtf8(DetailTexts::trashButton), trashPoints, QFont::Normal,
                           ThemeColorSlot::textSecondary);
    trash_->setContent(trashText_);

    // The widgets above were made without a parent; joining layouts that end in this page's stack
    // makes them its children.
    auto* page = new QWidget;
    auto* stack = new QVBoxLayout(page);
    stack->setContentsMargins(padding, padding, padding, padding);
    stack->setSpacing(spacing);
    auto* topBar = new QHBoxLayout;
    topBar->setSpacing(topBarSpacing);
    topBar->addWidget(back_);
    topBar->addStretch(1);
    topBar->addWidget(share_);
    topBar->addWidget(pin_);
    topBar->addWidget(edit_);
    stack->addLayout(topBar);
    stack->addWidget(hero_);
    stack->addWidget(information_);
    auto* trashRow = new QHBoxLayout;
    trashRow->addStretch(1);
    trashRow->addWidget(trash_);
    stack->addLayout(trashRow);
    // Takes up spare height, so the cards stay at the top of a tall window.
    stack->addStretch(1);

    scroll_ = new KScrollView(false, page);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll_);

    connect(back_, &QAbstractButton::clicked, model_, &DetailModel::back);
    connect(share_, &QAbstractButton::clicked, model_, &DetailModel::share);
    connect(pin_, &QAbstractButton::clicked, model_, &DetailModel::togglePin);
    connect(edit_, &QAbstractButton::clicked, model_, &DetailModel::edit);
    connect(trash_, &QAbstractButton::clicked, model_, &DetailModel::trash);
    connect(model_, &DetailModel::changed, this, &EventDetailView::refresh);

    DetailModel* model = model_;
    ViewServices* shared = &services;
    // The binding reads the route, writes it back through setSharing() and listens to
    // sharingChanged, so the model remains the one holder of whether the dialog is open.
    new KItemPresentation<ShareRoute>(
        this,
        KBinding<std::optional<ShareRoute>>::property(
            model, [model] { return model->sharing(); },
            [model](const std::optional<ShareRoute>& value) { model->setSharing(value); }, &DetailModel::sharingChanged),
        QString::fromUtf8(DetailTexts::shareTitle), [shared](const ShareRoute& route) -> QWidget* {
            if (shared->contents.share) return shared->contents.share(route.snapshot, ShareCardStyle::paper, false);
            return new StandInView(QString::fromStdString(route.snapshot.filename("paper")));
        });
}

// The title stands for the pin's state: symbol and accessible name are renewed only when it
// differs. The hero is refreshed every time, while setRows() itself ignores equal rows. The back
// label is set once, in the constructor.
void EventDetailView::refresh() {
    if (pin_->text() != model_->pinTitle()) {
        pin_->setText(model_->pinTitle());
        pin_->setAccessibleName(model_->pinTitle());
        pin_->setSystemImage(model_->pinSymbolName());
    }
    hero_->refresh();
    information_->setRows(model_->information());
}

}  // namespace kelvo
