#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "Kelvo/Views/MainWindow/ViewServices.hpp"
#include "Kelvo/Views/Repair/RepairTexts.hpp"
#include "KelvoCore/Dates/CalendarKind.hpp"
#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Model/EventIcon.hpp"
#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/Support/UUID.hpp"

namespace kelvo {

// One suspected duplicate as its row shows it.
struct DuplicateMemberRow {
    UUID id;
    QString name;
    // The next occurrence (or "支持范围内无下一次"), " · 创建于 " and the creation time.
    QString info;
    bool hasNote = false;
    std::optional<std::string> iconFile;
    CalendarKind calendarKind = CalendarKind::solar;
    // The preset icon, else the solar term's own, else none (the tile then guesses from the name).
    std::optional<EventIcon> presetIcon;
};

// The day chosen to stay and the group it stays from, by id: rows may change before the answer.
struct DuplicateConfirmation {
    std::vector<UUID> groupIDs;
    UUID keptID;
    QString keptName;

    bool operator==(const DuplicateConfirmation&) const = default;
};

// The duplicate overlay's rules: the groups the conflict centre suspects, each member's texts, the
// confirmation of keeping one, and the two ways of settling a group.
class DuplicateResolutionModel : public QObject {
    Q_OBJECT

public:
    DuplicateResolutionModel(ViewConflicts& conflicts, ViewStore& store, AppRouter& router, AppClock& clock,
                             QObject* parent = nullptr);

    const std::vector<std::vector<Event>>& groups() const { return conflicts_.duplicateGroups(); }
    bool isEmpty() const { return groups().empty(); }
    // The rows of one group, in group order, labelled at the clock's now.
    std::vector<DuplicateMemberRow> rows(std::size_t groupIndex) const;

    const std::optional<DuplicateConfirmation>& confirming() const { return confirming_; }
    // Asks to keep `keptID` of the group at `groupIndex`; ignored when either is not listed.
    void askToKeep(std::size_t groupIndex, const UUID& keptID);
    // Closes the confirmation without a write.
    void cancel();
    static constexpr const char* confirmTitle = RepairTexts::keepAlertTitle;
    // Names the kept day; an empty name while nothing is being confirmed.
    QString confirmMessage() const;

    // Trashes every other member still active, in group order, without undo; a refusal goes to the
    // router and the rest are still tried. Then refreshes the centre and closes the confirmation.
    void keep();
    // Stops suggesting the group, every member at once, without confirmation.
    void keepAll(std::size_t groupIndex);

    static DuplicateMemberRow row(const Event& event, Date now, const TimeZone& appZone, const TimeZone& systemZone);
    // The creation time with an abbreviated date and a shortened time in `locale`, Gregorian, in `zone`.
    static QString createdLabel(Date createdAt, const std::string& locale, const TimeZone& zone);

signals:
    // The groups or the clock's day changed: every row's texts may differ.
    void changed();
    void confirmingChanged();

private:
    void setConfirming(std::optional<DuplicateConfirmation> value);

    ViewConflicts& conflicts_;
    ViewStore& store_;
    AppRouter& router_;
    AppClock& clock_;
    std::optional<DuplicateConfirmation> confirming_;
};

}  // namespace kelvo
