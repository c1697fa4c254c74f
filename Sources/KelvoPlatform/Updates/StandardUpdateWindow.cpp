/*
 * Gives update dialogs a vertical layout and a button row whose presses leave through one signal,
 * told apart by object name.
 */
#include "KelvoPlatform/Updates/StandardUpdateWindow.hpp"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvo {

StandardUpdateWindow::StandardUpdateWindow(QWidget* parent) : QDialog(parent), content_(new QVBoxLayout(this)) {
    setWindowTitle(QStringLiteral("软件更新"));
    // Closing deletes the window, so holders need a pointer that notices, such as QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    content_->setSizeConstraint(QLayout::SetFixedSize);
}

void StandardUpdateWindow::addButtons(const QList<QPair<QString, QString>>& objectNamesAndTitles) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    QPushButton* last = nullptr;
    for (const auto& [objectName, title] : objectNamesAndTitles) {
        last = new QPushButton(title, this);
        last->setObjectName(objectName);
        // The name is copied into the lambda because the list may be gone by the time of a click.
        connect(last, &QPushButton::clicked, this, [this, name = objectName] { emit buttonPressed(name); });
        row->addWidget(last);
    }
    if (last) last->setDefault(true);
    content_->addLayout(row);
}

}  // namespace kelvo
