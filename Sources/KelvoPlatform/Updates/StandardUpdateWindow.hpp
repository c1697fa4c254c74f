#pragma once

#include <QDialog>

class QVBoxLayout;

namespace kelvo {

// The base of every window the standard update driver shows: a top-level dialog of its own,
// titled "软件更新", whose content is laid out from top to bottom. The application tells update
// windows from its own windows by this class.
class StandardUpdateWindow : public QDialog {
    Q_OBJECT

public:
    explicit StandardUpdateWindow(QWidget* parent = nullptr);

protected:
    QVBoxLayout& content() { return *content_; }
    // A row of buttons at the bottom, the last one the default.
    void addButtons(const QList<QPair<QString, QString>>& objectNamesAndTitles);

signals:
    // The button with this object name was pressed.
    void buttonPressed(const QString& objectName);

private:
    QVBoxLayout* content_;
};

}  // namespace kelvo
