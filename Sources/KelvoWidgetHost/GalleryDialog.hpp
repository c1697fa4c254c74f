#pragma once

#include <QDialog>

class QLineEdit;
class QListWidget;
class QVBoxLayout;

namespace kelvo {

class WidgetHost;

// "小组件中心": the bundles (searchable), the chosen bundle's kinds with a preview per family;
// a click on a preview places that widget.
class GalleryDialog : public QDialog {
    Q_OBJECT

public:
    explicit GalleryDialog(WidgetHost& host, QWidget* parent = nullptr);

private:
    void showBundles();
    void showKinds();

    WidgetHost& host_;
    QLineEdit* search_;
    QListWidget* bundles_;
    QVBoxLayout* kinds_;
};

}  // namespace kelvo
