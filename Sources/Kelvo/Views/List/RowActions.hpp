#pragma once

#include <vector>

#include <QString>

#include "Kelvo/Views/MainWindow/EventQuery.hpp"
#include "Kelvo/Views/MainWindow/ViewServices.hpp"

namespace kelvo {

struct RowMenuItem {
    enum class Kind { open, edit, pin, separator, trash };

    Kind kind;
    QString title;
    bool destructive = false;
};

// What a user does to a day from the list: open, edit, pin and move to the trash. Failures go to
// the router's error, which the main window shows.
class RowActions {
public:
    RowActions(ViewServices& services, EventQuery& query) : services_(services), query_(query) {}

    // The day's context menu; the pin item only while the day is not the pinned one.
    static std::vector<RowMenuItem> menuItems(bool pinned);
    void perform(RowMenuItem::Kind kind, const Event& day);

    void open(const Event& day);
    void edit(const Event& day);
    // Passes the write guard first; a refusal leaves the pin as it is.
    void togglePin(const Event& day);
    void trash(const Event& day);

private:
    ViewServices& services_;
    EventQuery& query_;
};

}  // namespace kelvo
