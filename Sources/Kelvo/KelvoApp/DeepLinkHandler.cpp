/*
 * Turns a link into one of five outcomes and the router call that goes with it. open() checks the
 * gate first, then the scheme, then the day's id against the store's active days, and writes the
 * outcome to the launch trace. openWhenReady() leads to the same open(), after a wait if the gate
 * is not ready yet.
 */
#include "Kelvo/KelvoApp/DeepLinkHandler.hpp"

#include <algorithm>
#include <exception>

#include "Kelvo/KelvoApp/LaunchTrace.hpp"
#include "KelvoCore/WidgetArchive/WidgetDeepLink.hpp"

namespace kelvo {
namespace {

const char* outcomeName(DeepLinkHandler::Outcome outcome) {
    switch (outcome) {
    case DeepLinkHandler::Outcome::notReady: return "not-ready";
    case DeepLinkHandler::Outcome::dropped: return "dropped";
    case DeepLinkHandler::Outcome::shownMain: return "main";
    case DeepLinkHandler::Outcome::selected: return "selected";
    case DeepLinkHandler::Outcome::missing: return "missing";
    }
    return "";
}

}  // namespace

DeepLinkHandler::DeepLinkHandler(const StartupGate& gate, AppRouter& router, std::function<LaunchStore&()> store,
                                 bool preview)
    : gate_(gate), router_(router), store_(std::move(store)), preview_(preview) {}

// The waiting connection has the gate as its context, not this handler, so it would outlive the
// handler and call into it.
DeepLinkHandler::~DeepLinkHandler() { QObject::disconnect(waiting_); }

void DeepLinkHandler::openWhenReady(const QString& link) {
    if (gate_.ready()) {
        open(link);
        return;
    }
    // A newer link replaces the one still waiting; they do not queue up.
    QObject::disconnect(waiting_);
    waiting_ = QObject::connect(
        &gate_, &StartupGate::becameReady, &gate_,
        [this, link] {
            QObject::disconnect(waiting_);
            open(link);
        },
        Qt::QueuedConnection);
}

DeepLinkHandler::Parts DeepLinkHandler::split(const QString& link) {
    Parts parts;
    const qsizetype colon = link.indexOf(QLatin1Char(':'));
    // A missing colon (-1) and a leading one (0) both mean no scheme: both parts stay empty.
    if (colon <= 0) return parts;
    parts.scheme = link.left(colon);
    if (link.mid(colon + 1, 2) != QLatin1String("//")) return parts;
    const qsizetype hostStart = colon + 3;
    qsizetype hostEnd = hostStart;
    while (hostEnd < link.size() && !QStringLiteral("/?#").contains(link.at(hostEnd))) ++hostEnd;
    parts.host = link.mid(hostStart, hostEnd - hostStart);
    return parts;
}

DeepLinkHandler::Outcome DeepLinkHandler::open(const QString& link) {
    const Outcome outcome = [&] {
        if (!gate_.ready()) return Outcome::notReady;
        const Parts parts = split(link);
        // The comparison is exact, so a scheme in another letter case is dropped.
        if (parts.scheme.toStdString() != WidgetDeepLink::scheme(preview_)) return Outcome::dropped;
        const std::optional<UUID> id = WidgetDeepLink::eventID(link.toStdString(), preview_);
        if (!id) {
            if (parts.host != QLatin1String("home")) return Outcome::dropped;
            router_.showMain();
            return Outcome::shownMain;
        }
        try {
            const std::vector<ListedDay> days = store_().activeDays();
            // A well-formed id is not enough: a day that is no longer active falls through to the
            // message below.
            if (std::any_of(days.begin(), days.end(), [&](const ListedDay& day) { return day.id == *id; })) {
                router_.select(*id, std::nullopt);
                return Outcome::selected;
            }
        } catch (const std::exception&) {
            // A store that cannot be read answers like a day that is gone.
        }
        router_.showMain();
        router_.setError(QStringLiteral("这个日子已移除或移入回收站。"));
        return Outcome::missing;
    }();
    LaunchTrace::write(QStringLiteral("link %1 %2").arg(link, QLatin1String(outcomeName(outcome))));
    return outcome;
}

}  // namespace kelvo
