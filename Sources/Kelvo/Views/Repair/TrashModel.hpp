#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QString>

#include "Kelvo/Views/MainWindow/ViewServices.hpp"
#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Model/EventIcon.hpp"
#include "KelvoCore/Support/DateFormatStyle.hpp"
#include "KelvoCore/Support/TimeZone.hpp"

namespace kelvo {

// What the trash overlay shows and does: the trashed days, one per id, newest deletion first, with
// their information lines; restoring one day, and emptying the trash after a confirmation. It reads
// the trashed rows at start and again after each save of the main context and each data change of
// the clock, once for all the notices of one change, on the next turn of the event loop (or at
// `refresh`), and then announces it: what it gives stays as last announced, and a click that writes
// never sees its own row rebuilt inside its handler.
class TrashModel : public QObject {
    Q_OBJECT

public:
    // A listed day and the row it was read from; reads as the day, so EventIdentity takes it.
    struct Entry {
        std::shared_ptr<ModelObject> row;
        EventReference day;

        const Event& operator*() const { return *day; }
        const Event* operator->() const { return day.get(); }
    };

    // The zone of the labels comes from `defaults` (the application zone) at every read.
    TrashModel(ViewStore& store, AppRouter& router, AppClock& clock, const UserDefaults& defaults,
               QObject* parent = nullptr);
    ~TrashModel() override;

    // One entry per day id (the first row fetched), then newest deletion first, none last.
    const std::vector<Entry>& ordered() const;
    // Whether any row is in the trash, counted on the raw rows.
    bool hasTrashedRows() const;
    // The information line of `ordered()[index]`, made when first asked after each read or tick.
    QString infoLine(std::size_t index);
    QString emptyMessage() const;

    bool confirmingEmpty() const { return confirmingEmpty_; }
    void setConfirmingEmpty(bool confirming);

    // Restores the listed row of the day; a day not listed is left alone. A refusal goes to the router.
    void restore(const UUID& id);
    // Closes the confirmation, then purges the trash; a refusal goes to the router.
    void emptyTrash();

    // Reads now whatever a notice left due, and announces it.
    void refresh();

    // The rows as listed: first of each id, stable by deletion date, later first, none last.
    static std::vector<Entry> order(std::vector<Entry> rows);
    // "<next date label or 支持范围内无下一次> · 删除于 <deletion time>" (the tail only with a deletion date).
    static QString infoLine(const Event& day, Date now, const TimeZone& zone, const DateFormatStyle& deletionStyle);
    // The preset icon, else the solar term's own icon, else none (the tile chooses by name).
    static std::optional<EventIcon> rowIcon(const Event& day);
    // "恢复" followed by the name.
    static QString restoreLabel(const Event& day);

signals:
    // After a read or a new moment: the list, its lines or the button's state may differ.
    void changed();
    void confirmingEmptyChanged();

private:
    void noteChange(bool reread);
    void readIfDue();
    void read();

    ViewStore& store_;
    AppRouter& router_;
    AppClock& clock_;
    const UserDefaults& defaults_;
    int observer_ = 0;
    std::vector<Entry> ordered_;
    bool hasTrashedRows_ = false;
    // Lines by position in `ordered_`; empty until made.
    std::vector<QString> lines_;
    std::optional<DateFormatStyle> deletionStyle_;
    std::optional<TimeZone> zone_;
    bool readDue_ = true;
    bool announceDue_ = false;
    bool turnPosted_ = false;
    bool confirmingEmpty_ = false;
};

}  // namespace kelvo
