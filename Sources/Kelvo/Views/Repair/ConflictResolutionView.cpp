/*
 * Shows the model's groups as cards and ties the confirmation dialog to the model's state. A click
 * on a version's adopt button goes to startAdoption, the dialog appears through the binding, and
 * its buttons lead back to adopt or cancel. When the model publishes anew, the overlay asks for a
 * later rebuild, and the cards are made afresh from the current groups.
 */
#include "Kelvo/Views/Repair/ConflictResolutionView.hpp"

#include <QVBoxLayout>

#include "Kelvo/Theme/Controls/KButton.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Views/MainWindow/ViewServices.hpp"
#include "Kelvo/Views/Repair/ConflictResolutionModel.hpp"
#include "Kelvo/Views/Repair/ConflictVersionCard.hpp"
#include "Kelvo/Views/Repair/RepairTexts.hpp"

namespace kelvo {

ConflictResolutionView::ConflictResolutionView(ViewServices& services, QWidget* parent)
    : RepairOverlayFrame(QString::fromUtf8(RepairTexts::conflictsTitle), QString::fromUtf8(RepairTexts::conflictsCloseLabel),
                         largest, footerNote(QString::fromUtf8(RepairTexts::conflictsNote)), parent),
      model_(new ConflictResolutionModel(services.conflicts, services.store, services.router, this)) {
    setObjectName(QStringLiteral("conflictResolution"));
    connect(model_, &ConflictResolutionModel::changed, this, &ConflictResolutionView::rebuildLater);

    ConflictResolutionModel* model = model_;
    // Setting it to false cancels. Setting it to true does nothing, because a confirmation needs a
    // captured version and only startAdoption supplies one.
    const auto shown = KBinding<bool>::property(
        model, [model] { return model->confirming().has_value(); },
        [model](const bool& value) {
            if (!value) model->cancel();
        },
        &ConflictResolutionModel::confirmingChanged);
    presentConfirmation(QString::fromUtf8(RepairTexts::adoptAlertTitle), shown, QString::fromUtf8(RepairTexts::adoptAction),
                        KDialogButton::Role::normal, [model] { model->cancel(); }, [model] { model->adopt(); },
                        [model] { return model->confirmMessage(); });

    // The model published its groups before the connection above existed, so the first body has to
    // be built by hand.
    rebuild();
}

void ConflictResolutionView::rebuild() {
    if (model_->isEmpty()) {
        setBody(emptyState("checkmark.circle", QString::fromUtf8(RepairTexts::conflictsEmpty)));
        return;
    }
    std::vector<QWidget*> cards;
    for (std::size_t index = 0; index < model_->groups().size(); ++index) cards.push_back(groupCard(index));
    setCardList(cards);
}

QWidget* ConflictResolutionView::groupCard(std::size_t groupIndex) {
    const ConflictGroupCard& group = model_->groups()[groupIndex];
    auto* card = new RepairCard;
    card->setObjectName(QStringLiteral("conflictGroup"));
    QVBoxLayout* layout = card->column();
    ConflictResolutionModel* model = model_;
    for (const ConflictVersionCardLines& lines : group.versions) {
        const UUID revisionID = lines.summary.revisionID;
        auto* version = new ConflictVersionCard(lines, open_.contains(revisionID),
                                                [model](const ConflictFullVersion& full) { return model->imageRow(full); });
        // The adopt buttons share one label, so the version's name tells a screen reader user
        // which one has the focus.
        version->adoptButton()->setAccessibleDescription(QString::fromStdString(lines.summary.name));
        // The day's id and the summary are copied into the handler, since publishing replaces the
        // list behind lines while this card may still be on screen.
        connect(version, &ConflictVersionCard::adoptClicked, this,
                [this, eventID = lines.eventID, summary = lines.summary] { model_->startAdoption(eventID, summary); });
        // Remembered by revision id and not by position, so the right card opens again when
        // versions come, go or change order.
        connect(version, &ConflictVersionCard::openChanged, this, [this, revisionID](bool open) {
            if (open) {
                open_.insert(revisionID);
            } else {
                open_.erase(revisionID);
            }
        });
        layout->addWidget(version);
    }
    return card;
}

}  // namespace kelvo
