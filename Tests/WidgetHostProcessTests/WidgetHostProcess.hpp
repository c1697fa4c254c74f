/*
 * Prepares the files a widget host reads, starts the host and questions it over the session bus.
 * Every path derives from one root folder, which environment() passes on as the XDG data and
 * config homes, so the process finds what was written here; a test writes the files before it
 * calls start(). The bus calls are static because they go to whoever owns the fixed service name,
 * not to the process held by the object.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include "KelvoWidgetSupport/WidgetArchiveStore.hpp"
#include "NumberedID.hpp"

namespace kelvo::testing {

// The widget host as a process with the real plug-in, over XDG folders below `root`, on the
// suite's session bus, offscreen unless told otherwise. Terminated with the object.
class WidgetHostProcess {
public:
    static inline const QString service = QStringLiteral("com.kelvo.WidgetHost");
    static inline const QString objectPath = QStringLiteral("/com/kelvo/WidgetHost");

    explicit WidgetHostProcess(std::filesystem::path root) : root_(std::move(root)) {}
    ~WidgetHostProcess() {
        // A test may have ended the process already. Otherwise it gets up to 5 s to finish by
        // itself before QProcess is destroyed, which kills a process that is still running.
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            process_.waitForFinished(5000);
        }
    }
    WidgetHostProcess(const WidgetHostProcess&) = delete;
    WidgetHostProcess& operator=(const WidgetHostProcess&) = delete;

    QProcess& process() { return process_; }
    std::filesystem::path archiveFolder() const {
        // The "data" part has to match XDG_DATA_HOME in environment(), or the archive would be
        // written where the host does not look.
        return root_ / "data" / "kelvo-app-groups" / KELVO_WIDGETS_APP_GROUP / "Library" / "Application Support" /
               "Widgets";
    }
    std::filesystem::path placements() const { return root_ / "config" / "kelvo-widget-host" / "widgets.json"; }

    // Five days, one every three days from 2025-03-08T02:15:00Z on.
    void writeArchive() const {
        std::vector<WidgetEvent> events;
        for (int number = 1; number <= 5; ++number) {
            WidgetEvent event;
            event.id = numberedID(number);
            event.name = "日子 " + std::to_string(number);
            // The number starts at 1, so the first day is 259,200 s after the base,
            // 2025-03-11T02:15:00Z, and the fifth is 15 days after it, on 2025-03-23.
            event.targetDate = Date::fromSecondsSince1970(1741400100 + 86'400.0 * 3 * number);
            event.recurrenceRaw = "none";
            event.symbol = "calendar";
            events.push_back(event);
        }
        WidgetArchiveStore::write(WidgetArchive(events, Date(0), "Asia/Shanghai", "Asia/Shanghai", SortMode::daysAsc,
                                                ThemeTokens::fallback(), ThemeTokens::fallback()),
                                  archiveFolder());
    }

    // One day widget ("day", small) and one agenda ("list", medium).
    void placeTwoWidgets() const {
        // An ofstream does not create missing folders; without this the write would fail without a
        // message.
        std::filesystem::create_directories(placements().parent_path());
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before a host is started.
        std::ofstream(placements()) << R"({"widgets": [
            {"id": "day", "bundle": "com.kelvo.app.widgets", "kind": "KelvoSingleDay", "family": "small", "values": {}, "position": [10, 10]},
            {"id": "list", "bundle": "com.kelvo.app.widgets", "kind": "KelvoAgenda", "family": "medium", "values": {}, "position": [200, 10]}]})";
    }

    QProcessEnvironment environment() const {
        // Starts from the test's own environment, so that the host inherits the address of the
        // same session bus; the entries below then replace single values.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString((root_ / "data").string()));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString((root_ / "config").string()));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("TZ"), QStringLiteral("Asia/Shanghai"));
        return environment;
    }

    // Starts the host and waits up to 2 s for it to own its bus name.
    bool start(const QStringList& arguments = {}) { return start(arguments, environment()); }
    bool start(const QStringList& arguments, const QProcessEnvironment& environment) {
        process_.setProcessEnvironment(environment);
        process_.start(QStringLiteral(KELVO_WIDGET_HOST), arguments);
        if (!process_.waitForStarted(5000)) return false;
        // A started process may not have its bus name yet, and a call made too early would fail,
        // so the name is polled. A host that exits early shows up as false once the time is up.
        return QTest::qWaitFor(
            [] { return QDBusConnection::sessionBus().interface()->isServiceRegistered(service).value(); }, 2000);
    }

    static QDBusMessage call(const QString& method, const QVariantList& arguments = {}) {
        QDBusMessage message = QDBusMessage::createMethodCall(service, objectPath, service, method);
        message.setArguments(arguments);
        // Blocking without an event loop works here because the answer comes from another process.
        return QDBusConnection::sessionBus().call(message, QDBus::Block, 10'000);
    }

    // How many timelines the host has built per kind, from its Instances().
    static std::map<QString, int> builtByKind() {
        std::map<QString, int> built;
        const QDBusMessage reply = call(QStringLiteral("Instances"));
        // A failed call carries no JSON array, so the result is an empty map, which matches no
        // expected counts.
        for (const QJsonValue& value : QJsonDocument::fromJson(reply.arguments().value(0).toString().toUtf8()).array()) {
            // Instances of one kind are not added up: the last one listed sets the count.
            built[value[QStringLiteral("kind")].toString()] = value[QStringLiteral("timelinesBuilt")].toInt();
        }
        return built;
    }

private:
    std::filesystem::path root_;
    QProcess process_;
};

}  // namespace kelvo::testing
