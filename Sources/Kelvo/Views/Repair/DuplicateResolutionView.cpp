/*
 * Shows the suspected duplicates as cards and passes the clicks on to the model. The model's
 * change signal schedules a rebuild, which replaces the whole body with either a new card list or
 * the empty state. A keep button stores a pending confirmation in the model, and that state alone
 * opens the alert; the alert's buttons then call keep or cancel. The button under the members
 * settles the group without asking.
 */
#include "Kelvo/Views/Repair/DuplicateResolutionView.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "Kelvo/Theme/Containers/KDivider.hpp"
#include "Kelvo/Theme/Controls/KButton.hpp"
#include "Kelvo/Theme/Days/KIconTile.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Text/KText.hpp"
#include "Kelvo/Views/MainWindow/ViewServices.hpp"
#include "Kelvo/Views/Repair/DuplicateResolutionModel.hpp"
#include "Kelvo/Views/Repair/RepairTexts.hpp"

namespace kelvo {
namespace {

// A day's icon, painted here so assistive technology meets the name beside it instead.
class TileView : public QWidget {
public:
    // The widget is fixed to the tile's size, so a tile of 36 gives a 36 by 36 square and the
    // texts beside it cannot stretch it.
    explicit TileView(KIconTile tile) : tile_(std::move(tile)) {
        setFixedSize(static_cast<int>(tile_.size), static_cast<int>(tile_.size));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The environment is looked up at each paint rather than stored, so a repaint uses the
        // values current at that moment.
        tile_.paint(painter, QPointF(0, 0), KEnv::of(this));
    }

private:
    KIconTile tile_;
};

}  // namespace

// The model is a QObject child of the view and is deleted with it. The footer note can be made in
// the initializer list because footerNote is static and needs no finished frame.
DuplicateResolutionView::DuplicateResolutionView(ViewServices& services, QWidget* parent)
    : RepairOverlayFrame(QString::fromUtf8(RepairTexts::duplicatesTitle), QString::fromUtf8(RepairTexts::duplicatesCloseLabel),
                         largest, footerNote(QString::fromUtf8(RepairTexts::duplicatesNote)), parent),
      model_(new DuplicateResolutionModel(services.conflicts, services.store, services.router, services.clock, this)) {
    setObjectName(QStringLiteral("duplicateResolution"));
    // Goes through rebuildLater, since a click on a card's button can lead to this signal while
    // that button is still handling the click.
    connect(model_, &DuplicateResolutionModel::changed, this, &DuplicateResolutionView::rebuildLater);

    DuplicateResolutionModel* model = model_;
    // The alert is shown exactly while the model holds a confirmation. Writing false cancels it;
    // writing true does nothing, because opening needs a group and a chosen id, which askToKeep
    // supplies.
    const auto shown = KBinding<bool>::property(
        model, [model] { return model->confirming().has_value(); },
        [model](const bool& value) {
            if (!value) model->cancel();
        },
        &DuplicateResolutionModel::confirmingChanged);
    presentConfirmation(QString::fromUtf8(DuplicateResolutionModel::confirmTitle), shown,
                        QString::fromUtf8(RepairTexts::keepButton), KDialogButton::Role::normal, [model] { model->cancel(); },
                        [model] { model->keep(); }, [model] { return model->confirmMessage(); });

    // The frame's constructor put in a blank body. This call fills it, and inside this constructor
    // it resolves to this class's own rebuild.
    rebuild();
}

void DuplicateResolutionView::rebuild() {
    if (model_->isEmpty()) {
        // The empty state is not a scroll view, so a card list that follows it starts at the top.
        setBody(emptyState("checkmark.circle", QString::fromUtf8(RepairTexts::duplicatesEmpty)));
        return;
    }
    std::vector<QWidget*> cards;
    // The cards are made without a parent; setCardList adds them to the list's layout, which takes
    // them over.
    for (std::size_t index = 0; index < model_->groups().size(); ++index) cards.push_back(card(index));
    setCardList(cards);
}

QWidget* DuplicateResolutionView::card(std::size_t groupIndex) {
    auto* card = new RepairCard;
    card->setObjectName(QStringLiteral("duplicateGroup"));
    QVBoxLayout* layout = card->column();

    const std::vector<DuplicateMemberRow> rows = model_->rows(groupIndex);
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const DuplicateMemberRow& member = rows[index];
        // Dividers stand between members, not before the first: three members give two dividers.
        if (index > 0) layout->addWidget(new KDivider);

        auto* row = new QHBoxLayout;
        row->setSpacing(rowSpacing);
        row->addWidget(new TileView(KIconTile{member.iconFile, member.calendarKind, member.presetIcon, tileSize,
                                              std::nullopt, member.name.toStdString(), std::nullopt}),
                       0, Qt::AlignVCenter);

        auto* texts = new QVBoxLayout;
        texts->setSpacing(textSpacing);
        auto* name = new KText(member.name, namePoints, QFont::Medium, ThemeColorSlot::textPrimary);
        name->setObjectName(QStringLiteral("memberName"));
        texts->addWidget(name);
        auto* info = new KText(member.info, infoPoints, QFont::Normal, ThemeColorSlot::textSecondary);
        info->setObjectName(QStringLiteral("memberInfo"));
        texts->addWidget(info);
        if (member.hasNote) {
            auto* note = new KText(QString::fromUtf8(RepairTexts::hasNote), hasNotePoints, QFont::Normal,
                                   ThemeColorSlot::accent);
            note->setObjectName(QStringLiteral("memberHasNote"));
            texts->addWidget(note);
        }
        // The stretch of 1 gives the texts the spare width and so pushes the keep button to the
        // trailing edge.
        row->addLayout(texts, 1);
        row->addSpacing(minimumGap);

        auto* keep = new KGhostButton(QString::fromUtf8(RepairTexts::keepButton));
        keep->setObjectName(QStringLiteral("keepButton"));
        keep->setSystemImage("checkmark");
        keep->setAccessibleName(keep->text());
        // The keep buttons share one label, so the member's name as description tells them apart
        // for assistive technology.
        keep->setAccessibleDescription(member.name);
        // The id is captured by value because the rows vector ends with this function. The model
        // looks for that id in the group now at this index, so a click on an outdated card is
        // ignored when the id is no longer there.
        connect(keep, &QAbstractButton::clicked, this,
                [this, groupIndex, id = member.id] { model_->askToKeep(groupIndex, id); });
        row->addWidget(keep, 0, Qt::AlignVCenter);
        layout->addLayout(row);
    }

    auto* keepAll = new KPlainButton;
    keepAll->setObjectName(QStringLiteral("keepAllButton"));
    auto* keepAllText = new KText(QString::fromUtf8(RepairTexts::keepAllButton), keepAllPoints, QFont::Normal,
                                  ThemeColorSlot::textSecondary);
    // The label is a KText placed inside the button, so the accessible name is taken from that
    // text and set explicitly.
    keepAll->setContent(keepAllText);
    keepAll->setAccessibleName(keepAllText->text());
    keepAll->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(keepAll, &QAbstractButton::clicked, this, [this, groupIndex] { model_->keepAll(groupIndex); });
    auto* trailing = new QHBoxLayout;
    trailing->addStretch(1);
    trailing->addWidget(keepAll, 0, Qt::AlignVCenter);
    layout->addLayout(trailing);
    return card;
}

}  // namespace kelvo
