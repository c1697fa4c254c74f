#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/UUID.hpp"

namespace kelvo {

class EventListRow;

// The column of the list's days on one rounded card, separators inset between them. Only the rows
// in view and a screen above and below exist as widgets; they are rebound as the view scrolls. A
// row's height depends only on its day's look (display style, repetition) and the tab, so the
// offsets are a prefix sum, not a layout.
class EventListRows : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void(const EventReference&)> open;
        std::function<void(const EventReference&)> togglePin;
        std::function<void(const EventReference&, const QPoint& globalPosition)> menu;
    };

    static constexpr qreal cornerRadius = 16;
    static constexpr qreal separatorInset = 16;
    static constexpr int preferredWidth = 400;

    explicit EventListRows(Actions actions, QWidget* parent = nullptr);

    // The scroll area's viewport whose visible part decides which rows exist.
    void setViewport(QWidget* viewport);
    // Days repeated by id are drawn once.
    void setDays(std::vector<EventReference> days, Date now, bool past, const std::optional<UUID>& pinnedID);
    // Makes and rebinds the rows for what the viewport shows now.
    void updateVisibleRows();

    const std::vector<EventReference>& days() const { return days_; }
    // The top of each row and, last, the column's height.
    const std::vector<int>& offsets() const { return offsets_; }
    // The rows on hand, bound or kept for reuse.
    std::vector<EventListRow*> boundRows() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int rowHeight(const Event& day);
    EventListRow* takeRow();
    void bindVisibleRows();
    // Bound rows wait, by day, to be placed again where their day now is.
    void keepRowsForReuse();
    // The row that showed `day` with this pin state before the days were set, taken out of waiting.
    EventListRow* reusableRow(const EventReference& day, bool pinned);

    // Passes of one update, each after the focus moved and scrolled during the one before.
    static constexpr int maximumPasses = 4;

    Actions actions_;
    QPointer<QWidget> viewport_;
    std::vector<EventReference> days_;
    Date now_;
    std::string zone_;
    bool past_ = false;
    std::optional<UUID> pinnedID_;
    std::vector<int> offsets_{0};
    std::map<std::tuple<std::string, bool>, int> heights_;
    // Bound rows by day index, and rows waiting to be bound again.
    std::map<std::size_t, EventListRow*> bound_;
    std::vector<EventListRow*> spare_;
    std::map<const Event*, EventListRow*> reusable_;
    bool rebindAll_ = false;
    bool updating_ = false;
    bool updateAgain_ = false;
};

}  // namespace kelvo
