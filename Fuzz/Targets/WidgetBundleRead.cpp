#include <cstdlib>

#include <QDateTime>
#include <QImage>
#include <QJsonObject>
#include <QPainter>

#include "FuzzFiles.hpp"
#include "FuzzGui.hpp"
#include "FuzzInput.hpp"
#include "KelvoWidgetSupport/WidgetArchiveStore.hpp"
#include "KelvoWidgets/Plugin/KelvoWidgetBundle.hpp"

namespace {

using kelvo::WidgetBundle;

const std::string appGroup = "group.kelvo.fuzz";

const kelvo::widgets::KelvoWidgetBundle& bundle() {
    static const kelvo::widgets::KelvoWidgetBundle widgets(
        {"com.kelvo.app.widgets", appGroup, "Kelvo"}, kelvo::widgets::WidgetThemeFiles(QString()));
    return widgets;
}

// What a host does with a placed widget: its timeline, then the first entry drawn, its link at the
// centre and its text for screen readers.
void show(const QString& kind, const QJsonObject& values, WidgetBundle::Family family) {
    const WidgetBundle::Context context{false, family, [] { return QDateTime::fromSecsSinceEpoch(1'778'307'200, Qt::UTC); },
                                        "Asia/Shanghai"};
    const WidgetBundle::Timeline timeline = bundle().timeline(kind, values, context);
    if (timeline.entries.isEmpty()) return;
    const QSizeF size = kelvo::widgets::KelvoWidgetBundle::familySize(family);
    QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    bundle().paint(kind, timeline.entries.front(), family, WidgetBundle::Scheme::dark, painter, QRectF(QPointF(), size));
    (void)bundle().urlAt(kind, timeline.entries.front(), family, size, QPointF(size.width() / 2, size.height() / 2));
    (void)bundle().accessibleText(kind, timeline.entries.front(), family);
    (void)bundle().describe(timeline.entries.front());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("XDG_DATA_HOME", (fuzzFolder() / "data").c_str(), 1);
    startGuiApplication(argc, argv);
    return 0;
}

// The widget archive the application wrote, as the desktop widgets read it: the days offered for a
// widget's configuration, a widget of one chosen day and a list of days, each drawn.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    writeFuzzFile(kelvo::WidgetArchiveStore::directory(appGroup) / kelvo::WidgetArchiveStore::filename,
                  fuzzInput(data, size));
    const WidgetBundle::EntityQueryResult offered = bundle().suggestedEntities();
    (void)bundle().entitiesMatching(QStringLiteral("生"));
    QJsonObject day;
    if (!offered.entities.isEmpty()) {
        day.insert(QStringLiteral("event"), QJsonObject{{QStringLiteral("id"), offered.entities.front().id},
                                                        {QStringLiteral("name"), offered.entities.front().name}});
    }
    show(QString::fromLatin1(kelvo::widgets::KelvoWidgetBundle::singleDayKind), day, WidgetBundle::Family::small);
    show(QString::fromLatin1(kelvo::widgets::KelvoWidgetBundle::singleDayKind), day, WidgetBundle::Family::medium);
    show(QString::fromLatin1(kelvo::widgets::KelvoWidgetBundle::agendaKind), {{QStringLiteral("includePast"), true}},
         WidgetBundle::Family::large);
    return 0;
}
