#pragma once

#include <map>

#include <QDialog>
#include <QJsonObject>

#include "KelvoWidgets/Contract/WidgetBundle.hpp"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace kelvo {

class WidgetHost;

// "编辑小组件": one control per parameter of the widget's schema. An entity is a search field over
// the query with "不选择" first; a choice a combo box; a bool a check box. "完成" stores the values.
// The query reads the bundle's files, so it runs on a worker; only the latest search's answer is shown.
class ConfigurationDialog : public QDialog {
    Q_OBJECT

public:
    ConfigurationDialog(WidgetHost& host, QString id, QWidget* parent = nullptr);
    // Waits for the searches still running: they use the bundle, which may go with the dialog's owner.
    ~ConfigurationDialog() override;

    QJsonObject values() const;

private:
    struct EntityControl {
        QLineEdit* search = nullptr;
        QComboBox* choice = nullptr;
        QLabel* error = nullptr;
        // The day stored before the dialog opened, kept when the query fails.
        QJsonValue stored;
        int generation = 0;
    };

    void search(const QString& key);
    void showResult(const QString& key, const WidgetBundle::EntityQueryResult& result);
    void updateSummary();

    WidgetHost& host_;
    QString id_;
    WidgetBundle* bundle_ = nullptr;
    WidgetBundle::Schema schema_;
    QLabel* summary_ = nullptr;
    std::map<QString, EntityControl> entities_;
    std::map<QString, QComboBox*> choices_;
    std::map<QString, QCheckBox*> booleans_;
};

}  // namespace kelvo
