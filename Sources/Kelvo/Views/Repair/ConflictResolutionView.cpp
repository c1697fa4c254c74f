#include "Kelvo/Views/Repair/ConflictResolutionView.hpp"

#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

#include "Kelvo/Theme/Containers/KScrollView.hpp"
#include "Kelvo/Theme/Controls/KButton.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/KRoundedFill.hpp"
#include "Kelvo/Theme/Overlays/KOverlayModifiers.hpp"
#include "Kelvo/Views/MainWindow/ViewServices.hpp"
#include "Kelvo/Views/Repair/ConflictResolutionModel.hpp"
#include "Kelvo/Views/Repair/ConflictVersionCard.hpp"
#include "Kelvo/Views/Repair/RepairTexts.hpp"

namespace kelvo {
namespace {

// A day's card: the card background with round corners behind its versions.
class GroupCardView : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        const KEnv& env = KEnv::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        fillRoundedRect(painter, QRectF(rect()), ConflictResolutionView::cardRadius,
                        themeColor(env.theme, ThemeColorSlot::cardBackground, env.dark));
    }
};

}  // namespace

ConflictResolutionView::ConflictResolutionView(ViewServices& services, QWidget* parent)
    : RepairOverlayFrame(QString::fromUtf8(RepairTexts::conflictsTitle), QString::fromUtf8(RepairTexts::conflictsCloseLabel),
                         largest, footerNote(QString::fromUtf8(RepairTexts::conflictsNote)), parent),
      model_(new ConflictResolutionModel(services.conflicts, services.store, services.router, this)) {
    setObjectName(QStringLiteral("conflictResolution"));
    connect(model_, &ConflictResolutionModel::changed, this, &ConflictResolutionView::scheduleRebuild);

    ConflictResolutionModel* model = model_;
    const auto shown = KBinding<bool>::property(
        model, [model] { return model->confirming().has_value(); },
        [model](const bool& value) {
            if (!value) model->cancel();
        },
        &ConflictResolutionModel::confirmingChanged);
    kAlert(this, QString::fromUtf8(RepairTexts::adoptAlertTitle), shown,
           [model] {
               auto* cancel = new KDialogButton(QString::fromUtf8(RepairTexts::cancelAction), KDialogButton::Role::cancel);
               cancel->setAccessibleName(cancel->text());
               QObject::connect(cancel, &QAbstractButton::clicked, cancel, [model] { model->cancel(); });
               auto* adopt = new KDialogButton(QString::fromUtf8(RepairTexts::adoptAction));
               adopt->setAccessibleName(adopt->text());
               adopt->setDefault(true);
               QObject::connect(adopt, &QAbstractButton::clicked, adopt, [model] { model->adopt(); });
               return QList<KDialogButton*>{cancel, adopt};
           },
           [model] { return model->confirmMessage(); });

    rebuild();
}

void ConflictResolutionView::scheduleRebuild() {
    // Queued: a change may come from inside a click on a button the rebuild deletes.
    if (rebuildScheduled_) return;
    rebuildScheduled_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            rebuildScheduled_ = false;
            rebuild();
        },
        Qt::QueuedConnection);
}

void ConflictResolutionView::rebuild() {
    if (model_->isEmpty()) {
        setBody(emptyState("checkmark.circle", QString::fromUtf8(RepairTexts::conflictsEmpty)));
        return;
    }
    // The list keeps its place when a republish rebuilds it under the reader.
    const auto* previous = qobject_cast<KScrollView*>(body());
    const int offset = previous ? previous->verticalScrollBar()->value() : 0;

    auto* list = new QWidget;
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(listHorizontalPadding, listVerticalPadding, listHorizontalPadding, listVerticalPadding);
    layout->setSpacing(listSpacing);
    for (std::size_t index = 0; index < model_->groups().size(); ++index) layout->addWidget(groupCard(index));
    layout->addStretch(1);
    auto* scroll = new KScrollView(false, list);
    setBody(scroll);
    if (offset > 0) {
        QPointer<KScrollView> guarded(scroll);
        QMetaObject::invokeMethod(
            scroll,
            [guarded, offset] {
                if (guarded) guarded->verticalScrollBar()->setValue(offset);
            },
            Qt::QueuedConnection);
    }
}

QWidget* ConflictResolutionView::groupCard(std::size_t groupIndex) {
    const ConflictGroupCard& group = model_->groups()[groupIndex];
    auto* card = new GroupCardView;
    card->setObjectName(QStringLiteral("conflictGroup"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    layout->setSpacing(cardSpacing);
    ConflictResolutionModel* model = model_;
    for (const ConflictVersionCardLines& lines : group.versions) {
        const UUID revisionID = lines.summary.revisionID;
        auto* version = new ConflictVersionCard(lines, open_.contains(revisionID),
                                                [model](const ConflictFullVersion& full) { return model->imageRow(full); });
        version->adoptButton()->setAccessibleDescription(QString::fromStdString(lines.summary.name));
        connect(version, &ConflictVersionCard::adoptClicked, this,
                [this, eventID = lines.eventID, summary = lines.summary] { model_->startAdoption(eventID, summary); });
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
