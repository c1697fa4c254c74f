/*
 * Answers a widget host's calls by translating its Qt values into the widgets' own types and the
 * results back again. Placeholder, snapshot and timeline turn the context into an environment, let
 * the provider chosen by kind produce dated entries, and wrap each one behind an opaque content
 * pointer. Painting, link lookup, accessible text and description receive such an entry later and
 * unwrap it. Entity queries take a separate path through DayQuery, with standard exceptions turned
 * into error text.
 */
#include "KelvoWidgets/Plugin/KelvoWidgetBundle.hpp"

#include <functional>
#include <utility>

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include "KelvoCore/Support/Json.hpp"
#include "KelvoCore/WidgetArchive/WidgetDeepLink.hpp"
#include "KelvoWidgetSupport/WidgetArchiveStore.hpp"
#include "KelvoWidgets/Configuration/WidgetConfigurations.hpp"
#include "KelvoWidgets/Query/DayQuery.hpp"
#include "KelvoWidgets/Timelines/AgendaProvider.hpp"
#include "KelvoWidgets/Timelines/DayProvider.hpp"
#include "KelvoWidgets/View/WidgetEntryView.hpp"

namespace kelvo::widgets {
namespace {

// What a host's entry holds: the entry and the zone its dates were computed with when it had no
// archive of its own.
struct EntryContent {
    DayEntry entry;
    // Kept beside the entry because the drawing calls are given no context to take a zone from.
    TimeZone systemTimeZone;
};

// Dividing by a double keeps the fraction: 1500 ms becomes 1.5 s.
Date dateOf(const QDateTime& moment) { return Date::fromSecondsSince1970(moment.toMSecsSinceEpoch() / 1000.0); }
// The cast cuts off whatever is finer than a millisecond, and the result is in UTC whatever zone
// the widget uses.
QDateTime qDateTime(Date date) {
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(date.timeIntervalSince1970() * 1000.0), Qt::UTC);
}
QString qString(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Crosses between the two JSON types by way of compact text. Any failure gives an empty object,
// which the configurations read as all defaults.
json::Value jsonOf(const QJsonObject& values) {
    try {
        return json::parse(QJsonDocument(values).toJson(QJsonDocument::Compact).toStdString());
    } catch (...) {
        return json::Value::object();
    }
}

// The closures own copies of the clock and the group identifier, so the environment does not refer
// back to the context. The archive is not read here but each time the closure is called. An
// identifier that names no zone gives the system zone.
WidgetEnvironment environmentOf(const WidgetBundle::Context& context,
                                const std::optional<std::string>& appGroupIdentifier) {
    const auto zone = TimeZone::named(context.systemTimeZoneId.toStdString());
    return WidgetEnvironment{
        [now = context.now] { return dateOf(now()); },
        zone ? *zone : TimeZone::system(),
        [appGroupIdentifier] { return WidgetArchiveStore::read(WidgetArchiveStore::directory(appGroupIdentifier)); },
    };
}

WidgetBundle::Entry entryOf(DayEntry entry, const WidgetEnvironment& environment) {
    // Taken before the entry is moved into the shared content on the next line.
    const QDateTime date = qDateTime(entry.date);
    return {date, std::make_shared<const EntryContent>(EntryContent{std::move(entry), environment.systemTimeZone})};
}

// The cast is unchecked, so the entry must come from entryOf. An entry without content gives null,
// which callers have to test for.
const EntryContent* contentOf(const WidgetBundle::Entry& entry) {
    return static_cast<const EntryContent*>(entry.content.get());
}

WidgetCardSize cardSize(WidgetBundle::Family family) {
    switch (family) {
    case WidgetBundle::Family::small: return WidgetCardSize::small;
    case WidgetBundle::Family::medium: return WidgetCardSize::medium;
    default: return WidgetCardSize::large;
    }
}

// Any kind other than the agenda's counts as the single day, the same choice placeholder, snapshot
// and timeline make.
WidgetCardKind cardKind(const QString& kind) {
    return kind == QLatin1String(KelvoWidgetBundle::agendaKind) ? WidgetCardKind::agenda : WidgetCardKind::day;
}

WidgetBundle::Parameter appearanceParameter() {
    WidgetBundle::Parameter parameter{QStringLiteral("appearance"), WidgetBundle::Parameter::Type::choice,
                                      qString(widgetAppearanceTypeName), QStringLiteral("app"), {}};
    for (const auto& entry : widgetAppearanceCases()) {
        parameter.options.append({qString(entry.rawValue), qString(entry.title)});
    }
    return parameter;
}

// Runs the lookup inside the try block, so a failed archive read becomes a result with an error.
// The call finishes before the first append, so a lookup that throws leaves the list empty.
// Exceptions not derived from std::exception pass through.
template <typename Call>
WidgetBundle::EntityQueryResult queried(Call call) {
    WidgetBundle::EntityQueryResult result;
    try {
        for (const DayEntity& entity : call()) result.entities.append({qString(entity.id), qString(entity.name)});
    } catch (const std::exception& error) {
        result.error = QString::fromUtf8(error.what());
    }
    return result;
}

}  // namespace

KelvoWidgetBundle::KelvoWidgetBundle(Identity identity, WidgetThemeFiles themeFiles)
    : identity_(std::move(identity)), themeFiles_(std::move(themeFiles)) {}

QString KelvoWidgetBundle::bundleIdentifier() const { return qString(identity_.bundleIdentifier); }
QString KelvoWidgetBundle::displayName() const { return qString(identity_.displayName); }

// A medium widget is as wide as two small ones (2 × 164 = 328). A value outside the three families
// gives a default QSizeF, which Qt treats as invalid.
QSizeF KelvoWidgetBundle::familySize(Family family) {
    switch (family) {
    case Family::small: return {164, 164};
    case Family::medium: return {328, 164};
    case Family::large: return {328, 344};
    }
    return {};
}

// The parameter keys must stay equal to those DayConfiguration and AgendaConfiguration look up; if
// one side were renamed, stored values would silently read as defaults. The kinds likewise have to
// match the constants the other methods compare with.
QList<WidgetBundle::Descriptor> KelvoWidgetBundle::descriptors() const {
    Schema day{qString(DayConfiguration::title), qString(DayConfiguration::description),
               qString(DayConfiguration::summaryPrefix) + QStringLiteral("{event}"),
               {{QStringLiteral("event"), Parameter::Type::entity, qString(DayConfiguration::eventTitle),
                 QJsonValue(QJsonValue::Null), {}},
                appearanceParameter()}};
    Schema agenda{qString(AgendaConfiguration::title), QString(), QString(),
                  {{QStringLiteral("includePast"), Parameter::Type::boolean,
                    qString(AgendaConfiguration::includePastTitle), false, {}},
                   appearanceParameter()}};
    return {
        {QLatin1String(singleDayKind), QStringLiteral("一个日子"),
         QStringLiteral("把关注的日子放在桌面，或选择一个属于你的日子。"),
         {Family::small, Family::medium, Family::large}, day},
        {QLatin1String(agendaKind), QStringLiteral("日子清单"), QStringLiteral("一眼看到接下来值得期待的日子。"),
         {Family::medium, Family::large}, agenda},
    };
}

WidgetBundle::Entry KelvoWidgetBundle::placeholder(const QString& kind, const Context& context) const {
    const WidgetEnvironment environment = environmentOf(context, identity_.appGroupIdentifier);
    if (kind == QLatin1String(agendaKind)) return entryOf(AgendaProvider().placeholder(environment), environment);
    return entryOf(DayProvider().placeholder(environment), environment);
}

WidgetBundle::Entry KelvoWidgetBundle::snapshot(const QString& kind, const QJsonObject& values,
                                                const Context& context) const {
    const WidgetEnvironment environment = environmentOf(context, identity_.appGroupIdentifier);
    const json::Value stored = jsonOf(values);
    if (kind == QLatin1String(agendaKind)) {
        // With isPreview set, the agenda answers with its sample rows and leaves the archive
        // unread.
        return entryOf(AgendaProvider().snapshot(AgendaConfiguration::fromValues(stored), environment, context.isPreview),
                       environment);
    }
    return entryOf(DayProvider().snapshot(DayConfiguration::fromValues(stored), environment, context.isPreview),
                   environment);
}

// The context's isPreview has no effect here, unlike in snapshot. All entries are wrapped with the
// one environment's zone, so they are later drawn in the zone they were computed with.
WidgetBundle::Timeline KelvoWidgetBundle::timeline(const QString& kind, const QJsonObject& values,
                                                   const Context& context) const {
    const WidgetEnvironment environment = environmentOf(context, identity_.appGroupIdentifier);
    const json::Value stored = jsonOf(values);
    const DayTimeline built = kind == QLatin1String(agendaKind)
                                  ? AgendaProvider().timeline(AgendaConfiguration::fromValues(stored), environment)
                                  : DayProvider().timeline(DayConfiguration::fromValues(stored), environment);
    Timeline timeline;
    for (const DayEntry& entry : built.entries) timeline.entries.append(entryOf(entry, environment));
    timeline.reloadAfter = qDateTime(built.reloadAfter);
    return timeline;
}

namespace {

// Gathers what painting, link lookup and accessible text need, so that all three work from the
// same view of an entry. The zone comes from the entry, not from the moment of the call. Gives
// nullopt for an entry without content.
std::optional<WidgetEntryView> viewOf(const QString& kind, const WidgetBundle::Entry& entry,
                                      WidgetBundle::Family family, WidgetBundle::Scheme scheme, bool preview,
                                      const WidgetThemeFiles& themeFiles) {
    const EntryContent* content = contentOf(entry);
    if (!content) return std::nullopt;
    // The qualified kelvo::WidgetAppearance is the card's light or dark choice; unqualified, the
    // name would mean this namespace's theme enum.
    return WidgetEntryView(content->entry, cardKind(kind),
                           {cardSize(family),
                            scheme == WidgetBundle::Scheme::dark ? kelvo::WidgetAppearance::dark
                                                                 : kelvo::WidgetAppearance::light,
                            content->systemTimeZone, preview, themeFiles});
}

}  // namespace

// An entry without content draws nothing, not even the background.
void KelvoWidgetBundle::paint(const QString& kind, const Entry& entry, Family family, Scheme scheme,
                              QPainter& painter, const QRectF& rect) const {
    const bool preview = WidgetArchiveStore::isPreview(identity_.bundleIdentifier);
    if (const auto view = viewOf(kind, entry, family, scheme, preview, themeFiles_)) {
        view->paint(painter, rect, contentMargin);
    }
}

// Uses the same margin as paint, so that clicks are matched against the layout that was drawn. The
// contract passes no scheme here, so light is filled in. An entry without content still gets a
// link, one that names no day.
QString KelvoWidgetBundle::urlAt(const QString& kind, const Entry& entry, Family family, const QSizeF& size,
                                 const QPointF& point) const {
    const bool preview = WidgetArchiveStore::isPreview(identity_.bundleIdentifier);
    const auto view = viewOf(kind, entry, family, Scheme::light, preview, themeFiles_);
    if (!view) return qString(WidgetDeepLink::url(std::nullopt, preview));
    return qString(view->urlAt(size, point, contentMargin));
}

QString KelvoWidgetBundle::accessibleText(const QString& kind, const Entry& entry, Family family) const {
    const bool preview = WidgetArchiveStore::isPreview(identity_.bundleIdentifier);
    const auto view = viewOf(kind, entry, family, Scheme::light, preview, themeFiles_);
    // The contract gives no size for this call, so the family's nominal size stands in.
    return view ? view->accessibleText(familySize(family), contentMargin) : QString();
}

// Countdown text and unit are joined with no space between them. The keys progress and message are
// left out when unset, not written as null, so readers have to test for their presence.
QJsonObject KelvoWidgetBundle::describe(const Entry& entry) const {
    const EntryContent* content = contentOf(entry);
    if (!content) return {};
    const DayEntry& day = content->entry;
    QJsonArray rows;
    for (const WidgetDay& row : day.days) {
        QJsonObject object{
            {QStringLiteral("id"), qString(row.id.uuidString())},
            {QStringLiteral("name"), qString(row.name)},
            {QStringLiteral("dateLabel"), qString(row.dateLabel)},
            {QStringLiteral("symbol"), qString(row.symbol)},
            {QStringLiteral("signedDays"), row.result.signedDays},
            {QStringLiteral("countdown"), qString(row.result.text) + qString(row.result.unitText)},
        };
        if (row.progress) object.insert(QStringLiteral("progress"), *row.progress);
        rows.append(object);
    }
    // The date is written in UTC: midnight in a zone eight hours ahead appears as 16:00 of the day
    // before.
    QJsonObject described{
        {QStringLiteral("date"), qDateTime(day.date).toString(Qt::ISODate)},
        {QStringLiteral("days"), rows},
        {QStringLiteral("hasArchive"), day.archive != nullptr},
        {QStringLiteral("appearance"), qString(rawValue(day.appearance))},
    };
    if (day.message) described.insert(QStringLiteral("message"), qString(*day.message));
    return described;
}

WidgetBundle::EntityQueryResult KelvoWidgetBundle::suggestedEntities() const {
    // The query is made anew for each call, so nothing is cached between calls.
    return queried([&] { return DayQuery::shared(identity_.appGroupIdentifier).suggestedEntities(); });
}

WidgetBundle::EntityQueryResult KelvoWidgetBundle::entities(const QStringList& identifiers) const {
    std::vector<std::string> ids;
    for (const QString& identifier : identifiers) ids.push_back(identifier.toStdString());
    return queried([&] { return DayQuery::shared(identity_.appGroupIdentifier).entities(ids); });
}

WidgetBundle::EntityQueryResult KelvoWidgetBundle::entitiesMatching(const QString& text) const {
    // The argument's type picks the overload: a string searches the names, a vector looks up
    // identifiers.
    return queried([&] { return DayQuery::shared(identity_.appGroupIdentifier).entities(text.toStdString()); });
}

}  // namespace kelvo::widgets
