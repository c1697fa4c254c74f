/*
 * Lets the user search the host's bundles and add their widgets from painted previews. Control
 * runs one way: the search text refills the bundle list in showBundles(), the list's current row
 * triggers showKinds(), and that rebuilds the right-hand pane from scratch. The chosen bundle is
 * kept only as an identifier on the list item and looked up again when needed. A preview button
 * adds its widget through the host at once, so closing the dialog has nothing left to save.
 */
#include "GalleryDialog.hpp"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "WidgetHost.hpp"
#include "WidgetPlacement.hpp"
#include "WidgetWindow.hpp"

namespace kelvo {
namespace {

// Small enough that the three sizes of a kind fit side by side at the dialog's size.
constexpr qreal previewScale = 0.5;

QString familyTitle(WidgetBundle::Family family) {
    switch (family) {
    case WidgetBundle::Family::small: return QStringLiteral("小");
    case WidgetBundle::Family::medium: return QStringLiteral("中");
    case WidgetBundle::Family::large: return QStringLiteral("大");
    }
    return {};
}

// Paints a kind at its full logical size through a scaled painter, so the bundle works with the
// real dimensions and only the result shrinks.
QPixmap preview(const WidgetHost& host, WidgetBundle& bundle, const QString& kind, WidgetBundle::Family family,
                qreal ratio) {
    const QSizeF size = WidgetWindow::familySize(family);
    // Counted in device pixels: a 160 by 160 family at ratio 2 gives 160 * 0.5 * 2 = 160 pixels a
    // side, which the ratio set next turns into 80 logical units.
    QImage image((size * previewScale * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(previewScale, previewScale);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(), size), WidgetWindow::cornerRadius, WidgetWindow::cornerRadius);
    // The clip is set after the scale, so the corner radius is in the widget's own units and
    // shrinks with it.
    painter.setClipPath(shape);
    const auto entry = bundle.snapshot(kind, QJsonObject(), host.context(family, true));
    bundle.paint(kind, entry, family, host.scheme(), painter, QRectF(QPointF(), size));
    // Painting has to end before the image is read for the pixmap.
    painter.end();
    return QPixmap::fromImage(image);
}

}  // namespace

GalleryDialog::GalleryDialog(WidgetHost& host, QWidget* parent) : QDialog(parent), host_(host) {
    setWindowTitle(QStringLiteral("小组件中心"));
    setObjectName(QStringLiteral("gallery"));
    setAccessibleName(QStringLiteral("小组件中心"));
    auto* layout = new QVBoxLayout(this);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("gallery-search"));
    search_->setPlaceholderText(QStringLiteral("搜索小组件"));
    search_->setAccessibleName(QStringLiteral("搜索小组件"));
    layout->addWidget(search_);

    auto* body = new QHBoxLayout;
    bundles_ = new QListWidget(this);
    bundles_->setObjectName(QStringLiteral("gallery-bundles"));
    bundles_->setAccessibleName(QStringLiteral("小组件来源"));
    bundles_->setMaximumWidth(180);
    body->addWidget(bundles_);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setAccessibleName(QStringLiteral("小组件"));
    auto* kindsHolder = new QWidget(scroll);
    kinds_ = new QVBoxLayout(kindsHolder);
    scroll->setWidget(kindsHolder);
    body->addWidget(scroll, 1);
    layout->addLayout(body, 1);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* done = buttons->addButton(QStringLiteral("完成"), QDialogButtonBox::AcceptRole);
    done->setObjectName(QStringLiteral("gallery-done"));
    done->setAccessibleName(QStringLiteral("完成"));
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(buttons);

    connect(search_, &QLineEdit::textChanged, this, &GalleryDialog::showBundles);
    connect(bundles_, &QListWidget::currentRowChanged, this, &GalleryDialog::showKinds);
    resize(880, 600);
    // Both connections are in place by now, so selecting the first row already fills the pane.
    showBundles();
}

void GalleryDialog::showBundles() {
    const QString text = search_->text().trimmed();
    bundles_->clear();
    for (WidgetBundle* bundle : host_.bundles()) {
        bool matches = text.isEmpty() || bundle->displayName().contains(text, Qt::CaseInsensitive);
        // A bundle also matches through the name of one of its kinds; showKinds() then still lists
        // all of them.
        for (const auto& descriptor : bundle->descriptors()) {
            matches = matches || descriptor.displayName.contains(text, Qt::CaseInsensitive);
        }
        if (!matches) continue;
        auto* item = new QListWidgetItem(bundle->displayName(), bundles_);
        item->setData(Qt::UserRole, bundle->bundleIdentifier());
        item->setData(Qt::AccessibleTextRole, bundle->displayName());
    }
    // Selecting the first row emits currentRowChanged and so runs showKinds(). With no match there
    // is no row to select, and the direct call clears the old kinds.
    if (bundles_->count() > 0) bundles_->setCurrentRow(0);
    else showKinds();
}

void GalleryDialog::showKinds() {
    // takeAt() hands over the item but not its widget, so both are deleted; deleting a box takes
    // its labels and buttons along. The closing stretch has no widget, and deleting null does
    // nothing.
    while (QLayoutItem* item = kinds_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QListWidgetItem* chosen = bundles_->currentItem();
    WidgetBundle* bundle = chosen ? host_.bundle(chosen->data(Qt::UserRole).toString()) : nullptr;
    if (!bundle) return;
    for (const auto& descriptor : bundle->descriptors()) {
        auto* box = new QWidget;
        auto* column = new QVBoxLayout(box);
        auto* name = new QLabel(QStringLiteral("<b>%1</b>").arg(descriptor.displayName.toHtmlEscaped()), box);
        name->setAccessibleName(descriptor.displayName);
        auto* description = new QLabel(descriptor.description, box);
        description->setWordWrap(true);
        description->setAccessibleName(descriptor.description);
        column->addWidget(name);
        column->addWidget(description);
        auto* row = new QHBoxLayout;
        row->setSpacing(24);
        for (const auto family : descriptor.families) {
            auto* button = new QPushButton(box);
            const QPixmap picture = preview(host_, *bundle, descriptor.kind, family, devicePixelRatioF());
            button->setIcon(QIcon(picture));
            // The logical size is used because the pixel size would show the icon doubled at ratio
            // 2.
            button->setIconSize(picture.deviceIndependentSize().toSize());
            button->setText(familyTitle(family));
            button->setObjectName(QStringLiteral("add-%1-%2").arg(descriptor.kind, familyName(family)));
            button->setAccessibleName(QStringLiteral("添加%1（%2）").arg(descriptor.displayName, familyTitle(family)));
            button->setFlat(true);
            // The click comes after this loop has ended, so the lambda keeps its own copies
            // instead of references to the loop's data.
            const QString identifier = bundle->bundleIdentifier();
            const QString kind = descriptor.kind;
            connect(button, &QPushButton::clicked, this,
                    [this, identifier, kind, family = family] { host_.addWidget(identifier, kind, family); });
            row->addWidget(button, 0, Qt::AlignBottom);
        }
        row->addStretch();
        column->addLayout(row);
        kinds_->addWidget(box);
    }
    // Keeps the boxes at the top when they do not fill the pane.
    kinds_->addStretch();
}

}  // namespace kelvo
