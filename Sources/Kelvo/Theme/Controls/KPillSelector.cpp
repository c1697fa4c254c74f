/*
 * Lays out a row of pills by hand and turns their clicks into option indexes. setOptions() builds
 * the pills and setSelection() stores the choice; both go through refreshPills(), which pushes the
 * selected and enabled states down. A click emits selectionWritten without touching selection_, so
 * the display changes once the owner calls setSelection().
 */
#include "Kelvo/Theme/Controls/KPillSelector.hpp"

#include <cmath>

#include <QEvent>
#include <QPainter>

#include "Kelvo/Theme/Controls/KPill.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/KRoundedFill.hpp"
#include "Kelvo/Theme/Environment/ThemeColor.hpp"

namespace kelvo {

KPillSelector::KPillSelector(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void KPillSelector::setOptions(const std::vector<QString>& labels, std::function<bool(int)> isEnabled) {
    // The old pills are destroyed at once, so pointers taken from pills() earlier are dangling
    // after this call. selection_ survives and is applied to the new pills by index.
    for (KPill* pill : pills_) delete pill;
    pills_.clear();
    isEnabled_ = std::move(isEnabled);
    for (int index = 0; index < static_cast<int>(labels.size()); ++index) {
        auto* pill = new KPill(labels[static_cast<std::size_t>(index)], this);
        connect(pill, &QAbstractButton::clicked, this, [this, index] {
            // Asked again because the pill's enabled state dates from the last refresh and the
            // answer may have changed since.
            if (!isEnabled_ || isEnabled_(index)) emit selectionWritten(index);
        });
        // A child added to a parent that is already visible stays hidden until it is shown.
        pill->show();
        pills_.push_back(pill);
    }
    refreshPills();
    updateGeometry();
    // Placed directly, since no resize event follows when the new options happen to need the same
    // size.
    layoutPills();
    update();
}

void KPillSelector::setSelection(std::optional<int> index) {
    selection_ = index;
    refreshPills();
}

void KPillSelector::refreshPills() {
    for (int index = 0; index < static_cast<int>(pills_.size()); ++index) {
        KPill* pill = pills_[static_cast<std::size_t>(index)];
        // An empty optional equals no index, so without a selection each pill is set to
        // unselected.
        pill->setSelected(selection_ == index);
        pill->setEnabled(!isEnabled_ || isEnabled_(index));
    }
}

QSize KPillSelector::sizeHint() const {
    // Pills 40 and 60 wide and 29 high give 6 + 40 + 3 + 60 = 109 by 29 + 6 = 35. The gap is
    // skipped before the first pill; with no pills just the padding remains, 6 by 6.
    qreal width = 2 * padding;
    qreal height = 0;
    for (std::size_t index = 0; index < pills_.size(); ++index) {
        const QSize pill = pills_[index]->sizeHint();
        width += pill.width() + (index > 0 ? spacing : 0);
        height = std::max<qreal>(height, pill.height());
    }
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height + 2 * padding))};
}

// Pills keep their preferred size and are centred vertically; extra width stays empty at the
// right.
void KPillSelector::layoutPills() {
    qreal x = padding;
    for (KPill* pill : pills_) {
        const QSize size = pill->sizeHint();
        pill->setGeometry(static_cast<int>(std::round(x)), static_cast<int>(std::round((height() - size.height()) / 2.0)),
                          size.width(), size.height());
        x += size.width() + spacing;
    }
}

void KPillSelector::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutPills();
}

bool KPillSelector::event(QEvent* event) {
    // A new theme may change the pills' sizes.
    if (event->type() == QEvent::LayoutRequest) layoutPills();
    return QWidget::event(event);
}

void KPillSelector::paintEvent(QPaintEvent*) {
    const KEnv& env = KEnv::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    fillRoundedRect(painter, QRectF(rect()), cornerRadius,
                    themeColor(env.theme, ThemeColorSlot::backgroundSecondary, env.dark));
}

}  // namespace kelvo
