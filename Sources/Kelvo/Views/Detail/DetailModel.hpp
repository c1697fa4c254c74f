#pragma once

#include <optional>
#include <string>

#include <QObject>
#include <QString>

#include "Kelvo/Views/Detail/InfoRows.hpp"
#include "Kelvo/Views/MainWindow/ViewServices.hpp"
#include "KelvoCore/Dates/CountdownResult.hpp"
#include "KelvoCore/Engine/EventShareSnapshot.hpp"
#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Model/EventIcon.hpp"
#include "KelvoCore/Support/UUID.hpp"

namespace kelvo {

class RowActions;

// One open share dialog; every press of "分享" makes a new id, so it opens a fresh dialog.
struct ShareRoute {
    UUID id;
    EventShareSnapshot snapshot;
};

// What a day's page shows and does, for the day as a whole or for an occurrence picked in the
// calendar. Everything it shows is worked out when read, from the clock's `now` and stored zone;
// it announces `changed` when the clock or the pin moves. Pin, edit and trash are the list's own
// row actions.
class DetailModel : public QObject {
    Q_OBJECT

public:
    static constexpr const char* pinSymbol = "pin";
    static constexpr const char* pinnedSymbol = "pin.fill";

    DetailModel(ViewServices& services, RowActions& actions, EventReference day, std::optional<Date> occurrence,
                QObject* parent = nullptr);

    const EventReference& day() const { return day_; }
    // The same day as stored anew (its fields changed): the page shows it in place, its share
    // dialog left open.
    void setDay(EventReference day);
    const std::optional<Date>& occurrence() const { return occurrence_; }
    Date now() const;
    const TimeZone& zone() const;

    // The picked occurrence while it is still an occurrence of the day, however long ago.
    std::optional<Date> selectedDate() const;
    // The countdown to the picked occurrence, else to the next one; none without either.
    std::optional<CountdownResult> result() const;
    QString sentence() const;
    // Follows the occurrence the page was opened on, valid or not.
    QString backLabel() const;
    bool showsCalendarMark() const { return selectedDate().has_value(); }
    bool pinned() const;
    QString pinTitle() const;
    std::string pinSymbolName() const;
    // The preset icon, else the icon of the solar term the day repeats on.
    std::optional<EventIcon> heroIcon() const;
    InfoRows information() const;

    // "就是今天" on the day, the past sentence before it, else (and without a countdown) the ahead one.
    static QString sentence(const std::optional<CountdownResult>& result);

    const std::optional<ShareRoute>& sharing() const { return sharing_; }
    void setSharing(std::optional<ShareRoute> sharing);

    void back();
    // Opens a new share dialog, or reports that the day has no date to share.
    void share();
    void togglePin();
    void edit();
    void trash();

signals:
    // The clock, the pin or the day moved: every derived value may differ.
    void changed();
    void sharingChanged();

private:
    ViewServices& services_;
    RowActions& actions_;
    EventReference day_;
    std::optional<Date> occurrence_;
    std::optional<ShareRoute> sharing_;
};

}  // namespace kelvo
