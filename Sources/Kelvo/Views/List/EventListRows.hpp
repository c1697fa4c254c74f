#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "Kelvo/Theme/Containers/KRowColumn.hpp"
#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/UUID.hpp"

namespace kelvo {

class EventListRow;

// The column of the list's days, its rows rebound as the view scrolls. A row's height depends only
// on its day's look (display style, repetition) and the tab, so the offsets are a prefix sum, not a
// layout.
class EventListRows : public KRowColumn {
    Q_OBJECT

public:
    struct Actions {
        std::function<void(const EventReference&)> open;
        std::function<void(const EventReference&)> togglePin;
        std::function<void(const EventReference&, const QPoint& globalPosition)> menu;
    };

    static constexpr int preferredWidth = 400;

    explicit EventListRows(Actions actions, QWidget* parent = nullptr);

    // Days repeated by id are drawn once.
    void setDays(std::vector<EventReference> days, Date now, bool past, const std::optional<UUID>& pinnedID);

    const std::vector<EventReference>& days() const { return days_; }
    // The rows on hand, bound or kept for reuse.
    std::vector<EventListRow*> boundRows() const;

    QSize sizeHint() const override;

protected:
    void bindRows(std::size_t first, std::size_t last) override;

private:
    int rowHeight(const Event& day);
    EventListRow* takeRow();
    // Bound rows wait, by day, to be placed again where their day now is.
    void keepRowsForReuse();
    // The row that showed `day` with this pin state before the days were set, taken out of waiting.
    EventListRow* reusableRow(const EventReference& day, bool pinned);

    Actions actions_;
    std::vector<EventReference> days_;
    Date now_;
    std::string zone_;
    bool past_ = false;
    std::optional<UUID> pinnedID_;
    std::map<std::tuple<std::string, bool>, int> heights_;
    // Bound rows by day index, and rows waiting to be bound again.
    std::map<std::size_t, EventListRow*> bound_;
    std::vector<EventListRow*> spare_;
    std::map<const Event*, EventListRow*> reusable_;
    bool rebindAll_ = false;
};

}  // namespace kelvo
