/*
 * Renders one widget to a PNG from command line arguments and can also write its timeline as JSON.
 * run() checks the arguments first, then asks the bundle for entries, paints the first one and
 * writes the files; a problem on the way ends it through fail() with a message and exit code 2.
 * The painting uses the same family size, corner radius and clipping as the gallery's previews,
 * but at a whole-number scale.
 */
#include "RenderCommand.hpp"

#include <cstdio>

#include <QBuffer>
#include <QCommandLineParser>
#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QTimeZone>

#include "WidgetPlacement.hpp"
#include "WidgetWindow.hpp"

namespace kelvo {
namespace {

int fail(const QString& message) {
    std::fprintf(stderr, "KelvoWidgetHost render: %s\n", qPrintable(message));
    return 2;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // A short write counts as failure, and without commit() QSaveFile discards what was written,
    // so an existing file at the path stays as it was.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

}  // namespace

int RenderCommand::run(const QStringList& arguments, const std::vector<WidgetBundle*>& bundles) {
    QCommandLineParser parser;
    const QCommandLineOption kind(QStringLiteral("kind"), QString(), QStringLiteral("kind"));
    const QCommandLineOption family(QStringLiteral("family"), QString(), QStringLiteral("family"));
    const QCommandLineOption values(QStringLiteral("values"), QString(), QStringLiteral("json"));
    const QCommandLineOption scheme(QStringLiteral("scheme"), QString(), QStringLiteral("scheme"));
    const QCommandLineOption now(QStringLiteral("now"), QString(), QStringLiteral("moment"));
    const QCommandLineOption zone(QStringLiteral("tz"), QString(), QStringLiteral("zone"));
    const QCommandLineOption scale(QStringLiteral("scale"), QString(), QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption preview(QStringLiteral("preview"));
    const QCommandLineOption out(QStringLiteral("out"), QString(), QStringLiteral("file"));
    const QCommandLineOption timelineJson(QStringLiteral("timeline-json"), QString(), QStringLiteral("file"));
    parser.addOptions({kind, family, values, scheme, now, zone, scale, preview, out, timelineJson});
    // parse() takes the first element for the program name, hence the word in front. It reports
    // errors to the caller, where process() would end the program.
    if (!parser.parse(QStringList{QStringLiteral("render")} + arguments)) return fail(parser.errorText());
    if (!parser.isSet(kind) || !parser.isSet(family) || !parser.isSet(out)) return fail(QStringLiteral("--kind, --family and --out are required"));

    const auto chosenFamily = familyNamed(parser.value(family));
    if (!chosenFamily) return fail(QStringLiteral("unknown family"));
    WidgetBundle* bundle = nullptr;
    for (WidgetBundle* candidate : bundles) {
        for (const auto& descriptor : candidate->descriptors()) {
            // The first bundle that declares the kind wins; the null test skips later ones.
            if (!bundle && descriptor.kind == parser.value(kind)) bundle = candidate;
        }
    }
    if (!bundle) return fail(QStringLiteral("no bundle declares that kind"));

    QJsonObject stored;
    if (parser.isSet(values)) {
        const QJsonDocument document = QJsonDocument::fromJson(parser.value(values).toUtf8());
        // Malformed text gives a null document, so it fails here just as an array does.
        if (!document.isObject()) return fail(QStringLiteral("--values is not a JSON object"));
        stored = document.object();
    }
    QDateTime moment = QDateTime::currentDateTimeUtc();
    if (parser.isSet(now)) {
        moment = QDateTime::fromString(parser.value(now), Qt::ISODateWithMs);
        if (!moment.isValid()) return fail(QStringLiteral("--now is not an ISO 8601 moment"));
    }
    QByteArray zoneId = QTimeZone::systemTimeZoneId();
    if (parser.isSet(zone)) {
        zoneId = parser.value(zone).toUtf8();
        if (!QTimeZone::isTimeZoneIdAvailable(zoneId)) return fail(QStringLiteral("unknown zone"));
    }
    bool scaleRead = false;
    // toInt() rejects 1.5 as well as words, and the range bounds the image: 8 makes each side
    // eight times the family's.
    const int pixelScale = parser.value(scale).toInt(&scaleRead);
    if (!scaleRead || pixelScale < 1 || pixelScale > 8) return fail(QStringLiteral("--scale is a whole number from 1 to 8"));
    // A missing or unknown scheme is not an error but means light.
    const WidgetBundle::Scheme colors =
        parser.value(scheme) == QLatin1String("dark") ? WidgetBundle::Scheme::dark : WidgetBundle::Scheme::light;

    // The context carries a clock, not a moment. With --now every call returns that same moment;
    // without it each call reads the current time.
    const bool fixed = parser.isSet(now);
    const WidgetBundle::Context context{parser.isSet(preview), *chosenFamily,
                                        [fixed, moment] { return fixed ? moment : QDateTime::currentDateTimeUtc(); },
                                        zoneId};
    WidgetBundle::Timeline timeline;
    // A preview has a single snapshot entry and leaves reloadAfter unset, so that key is missing
    // from its JSON.
    if (parser.isSet(preview)) {
        timeline.entries.append(bundle->snapshot(parser.value(kind), stored, context));
    } else {
        timeline = bundle->timeline(parser.value(kind), stored, context);
    }
    if (timeline.entries.isEmpty()) return fail(QStringLiteral("the timeline is empty"));

    const QSizeF size = WidgetWindow::familySize(*chosenFamily);
    QImage image((size * pixelScale).toSize(), QImage::Format_ARGB32_Premultiplied);
    // From here on painting uses logical units: a 160-unit side at scale 2 covers 320 pixels.
    image.setDevicePixelRatio(pixelScale);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is encoded.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(QPointF(), size), WidgetWindow::cornerRadius, WidgetWindow::cornerRadius);
        painter.setClipPath(shape);
        bundle->paint(parser.value(kind), timeline.entries.front(), *chosenFamily, colors, painter, QRectF(QPointF(), size));
    }
    QByteArray png;
    {
        // The PNG is encoded in memory so that writeFile() can check and commit it as a whole.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    if (!writeFile(parser.value(out), png)) return fail(QStringLiteral("could not write the image"));

    if (parser.isSet(timelineJson)) {
        QJsonArray entries;
        for (const auto& entry : timeline.entries) entries.append(bundle->describe(entry));
        QJsonObject document{{QStringLiteral("entries"), entries}};
        if (timeline.reloadAfter.isValid()) {
            document.insert(QStringLiteral("reloadAfter"), timeline.reloadAfter.toUTC().toString(Qt::ISODate));
        }
        // The image is already on disk by now, so a failure here leaves it in place.
        if (!writeFile(parser.value(timelineJson), QJsonDocument(document).toJson())) {
            return fail(QStringLiteral("could not write the timeline"));
        }
    }
    return 0;
}

}  // namespace kelvo
