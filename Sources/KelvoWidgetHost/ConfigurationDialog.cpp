/*
 * Builds a settings form from a placed widget's schema and hands the edited values to the host
 * when the done button is clicked. The constructor makes the controls and files them in three maps
 * by parameter key; values() and updateSummary() read those maps instead of keeping a second copy
 * of the state. Entity lists take a longer path: search() starts a query on a worker thread, and
 * its finished signal brings the answer to showResult() on the dialog's thread, which refills the
 * combo box. A generation count per entity control ties each answer to the search that asked for
 * it.
 */
#include "ConfigurationDialog.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFutureWatcher>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "WidgetHost.hpp"

namespace kelvo {
namespace {

const QString noChoice = QStringLiteral("不选择");

// The shape in which an entity is stored; showResult() reads id and name back from it, so the keys
// have to match there.
QJsonObject entityValue(const QString& id, const QString& name) {
    return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}};
}

}  // namespace

ConfigurationDialog::ConfigurationDialog(WidgetHost& host, QString id, QWidget* parent)
    : QDialog(parent), host_(host), id_(std::move(id)) {
    setObjectName(QStringLiteral("configuration"));
    setWindowTitle(QStringLiteral("编辑小组件"));
    setAccessibleName(QStringLiteral("编辑小组件"));
    setMinimumWidth(360);
    PlacedWidget widget;
    for (const PlacedWidget& placed : host_.placedWidgets()) {
        if (placed.id == id_) widget = placed;
    }
    bundle_ = host_.bundle(widget.bundle);
    // Without a descriptor the schema stays empty, so the form gets no controls.
    if (const auto descriptor = host_.descriptor(widget)) schema_ = descriptor->schema;

    auto* layout = new QVBoxLayout(this);
    // The label shows rich text, so the title is escaped; the accessible name takes it as it is.
    auto* title = new QLabel(QStringLiteral("<b>%1</b>").arg(schema_.title.toHtmlEscaped()), this);
    title->setAccessibleName(schema_.title);
    layout->addWidget(title);
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("configuration-summary"));
    layout->addWidget(summary_);
    if (!schema_.description.isEmpty()) {
        auto* description = new QLabel(schema_.description, this);
        description->setWordWrap(true);
        description->setAccessibleName(schema_.description);
        layout->addWidget(description);
    }

    auto* form = new QFormLayout;
    for (const auto& parameter : schema_.parameters) {
        // A stored null counts as stored: an entity saved without a choice does not fall back to
        // the default here.
        const QJsonValue stored = widget.values.contains(parameter.key) ? widget.values.value(parameter.key)
                                                                         : parameter.defaultValue;
        switch (parameter.type) {
        case WidgetBundle::Parameter::Type::entity: {
            EntityControl control;
            control.stored = stored;
            control.search = new QLineEdit(this);
            control.search->setObjectName(parameter.key + QStringLiteral("-search"));
            control.search->setAccessibleName(QStringLiteral("搜索") + parameter.title);
            control.search->setPlaceholderText(control.search->accessibleName());
            control.choice = new QComboBox(this);
            control.choice->setObjectName(parameter.key);
            control.choice->setAccessibleName(parameter.title);
            control.error = new QLabel(this);
            control.error->setObjectName(parameter.key + QStringLiteral("-error"));
            control.error->setWordWrap(true);
            control.error->hide();
            form->addRow(parameter.title, control.search);
            form->addRow(QString(), control.choice);
            form->addRow(QString(), control.error);
            const QString key = parameter.key;
            // The control has to be in the map before showResult() and search() run below, since
            // both find it by key.
            entities_[key] = control;
            connect(control.search, &QLineEdit::textChanged, this, [this, key] { search(key); });
            connect(control.choice, &QComboBox::currentIndexChanged, this, &ConfigurationDialog::updateSummary);
            // Until the query answers, the stored day is the one offered.
            WidgetBundle::EntityQueryResult storedOnly;
            const QJsonObject storedDay = stored.toObject();
            if (!storedDay.value(QStringLiteral("id")).toString().isEmpty()) {
                storedOnly.entities.append({storedDay.value(QStringLiteral("id")).toString(),
                                            storedDay.value(QStringLiteral("name")).toString()});
            }
            showResult(key, storedOnly);
            search(key);
            break;
        }
        case WidgetBundle::Parameter::Type::choice: {
            auto* combo = new QComboBox(this);
            combo->setObjectName(parameter.key);
            combo->setAccessibleName(parameter.title);
            for (const auto& [value, text] : parameter.options) combo->addItem(text, value);
            const int index = combo->findData(stored.toString());
            // A stored value that is not among the options gives index -1, so the default is
            // looked up; if that is missing too, max(0, -1) selects the first row.
            combo->setCurrentIndex(index >= 0 ? index : std::max(0, combo->findData(parameter.defaultValue.toString())));
            form->addRow(parameter.title, combo);
            choices_[parameter.key] = combo;
            break;
        }
        case WidgetBundle::Parameter::Type::boolean: {
            auto* check = new QCheckBox(parameter.title, this);
            check->setObjectName(parameter.key);
            check->setAccessibleName(parameter.title);
            // Only a real JSON bool counts as stored; a value of another type gives way to the
            // default.
            check->setChecked(stored.isBool() ? stored.toBool() : parameter.defaultValue.toBool());
            form->addRow(check);
            booleans_[parameter.key] = check;
            break;
        }
        }
    }
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* done = buttons->addButton(QStringLiteral("完成"), QDialogButtonBox::AcceptRole);
    done->setObjectName(QStringLiteral("configuration-done"));
    done->setAccessibleName(QStringLiteral("完成"));
    // This is the one place that hands values to the host; closing the dialog in another way
    // changes nothing there.
    connect(done, &QPushButton::clicked, this, [this] {
        host_.configure(id_, values());
        accept();
    });
    layout->addWidget(buttons);
    // Needed although showResult() updates the summary too: those calls ran while later entities
    // were still missing from the map, and a schema without entities makes none.
    updateSummary();
}

ConfigurationDialog::~ConfigurationDialog() {
    // The watchers are children of the dialog, and Qt deletes children only after this body, so
    // they can still be found here. Waiting blocks the calling thread until the last query
    // returns.
    for (auto* watcher : findChildren<QFutureWatcherBase*>()) watcher->waitForFinished();
}

// Starts a query for the field's current text; empty text asks for the suggestions. Without a
// bundle nothing runs and the list stays as it is.
void ConfigurationDialog::search(const QString& key) {
    EntityControl& control = entities_[key];
    if (!bundle_) return;
    // Say the opening search took 1 and typing "a", then "ab" takes 2 and 3: when the answer to 2
    // arrives the counter reads 3, so it is dropped, in whatever order the workers finish.
    const int generation = ++control.generation;
    WidgetBundle* bundle = bundle_;
    const QString text = control.search->text();
    auto* watcher = new QFutureWatcher<WidgetBundle::EntityQueryResult>(this);
    // Connected before setFuture(), so a query that ends at once cannot finish unheard.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, key, generation, watcher] {
        // The deletion waits for the event loop, so result() can still be read below.
        watcher->deleteLater();
        // A later search has been asked for: its answer is the one to show.
        if (entities_[key].generation == generation) showResult(key, watcher->result());
    });
    // The worker gets copies of the pointer and the text and touches no widget, as widgets belong
    // to the GUI thread.
    watcher->setFuture(QtConcurrent::run(
        [bundle, text] { return text.isEmpty() ? bundle->suggestedEntities() : bundle->entitiesMatching(text); }));
}

void ConfigurationDialog::showResult(const QString& key, const WidgetBundle::EntityQueryResult& result) {
    EntityControl& control = entities_[key];
    const QString storedID = control.stored.toObject().value(QStringLiteral("id")).toString();
    const QString storedName = control.stored.toObject().value(QStringLiteral("name")).toString();
    // Clearing and refilling would emit currentIndexChanged and run updateSummary() on half-filled
    // lists; the one call at the end replaces those.
    const QSignalBlocker blocker(control.choice);
    control.choice->clear();
    // This is always row 0, which updateSummary() relies on. Its JSON null is what values()
    // returns for it.
    control.choice->addItem(noChoice, QJsonValue(QJsonValue::Null));
    if (result.error) {
        control.error->setText(*result.error);
        control.error->show();
        // The stored day stays chosen: a failed look-up is no reason to forget it.
        if (!storedID.isEmpty()) {
            control.choice->addItem(storedName, entityValue(storedID, storedName));
            control.choice->setCurrentIndex(1);
        }
        updateSummary();
        return;
    }
    control.error->hide();
    for (const auto& entity : result.entities) {
        control.choice->addItem(entity.name, entityValue(entity.id, entity.name));
        // The entity just added is the last row: with two rows there before it, count() is 3 and
        // index 2 is chosen.
        if (entity.id == storedID) control.choice->setCurrentIndex(control.choice->count() - 1);
    }
    updateSummary();
}

// Entities give an object or null, choices a string and check boxes a bool, the same forms the
// constructor reads back.
QJsonObject ConfigurationDialog::values() const {
    QJsonObject values;
    for (const auto& [key, control] : entities_) {
        values.insert(key, control.choice->currentData().toJsonValue());
    }
    for (const auto& [key, combo] : choices_) values.insert(key, combo->currentData().toString());
    for (const auto& [key, check] : booleans_) values.insert(key, check->isChecked());
    return values;
}

void ConfigurationDialog::updateSummary() {
    if (!summary_) return;
    QString summary = schema_.summary;
    for (const auto& [key, control] : entities_) {
        const QString shown = control.choice->currentIndex() > 0 ? control.choice->currentText() : noChoice;
        // With the key day and the choice Exam, "{day} soon" becomes "Exam soon". Only entity keys
        // are filled in.
        summary.replace(QLatin1Char('{') + key + QLatin1Char('}'), shown);
    }
    summary_->setText(summary);
    summary_->setAccessibleName(summary);
    summary_->setVisible(!summary.isEmpty());
}

}  // namespace kelvo
