#pragma once

#include <functional>
#include <vector>

#include <QListWidget>

#include "Kelvo/KelvoApp/LaunchStore.hpp"
#include "Kelvo/Services/AppRouter.hpp"

namespace kelvo {

// The ready content until the day list view exists: the active days' names in list order, the
// selected day marked.
class PlaceholderDayList : public QListWidget {
    Q_OBJECT

public:
    PlaceholderDayList(AppRouter& router, std::function<std::vector<ListedDay>()> days, QWidget* parent = nullptr);

    void reload();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void markSelection();

    AppRouter& router_;
    std::function<std::vector<ListedDay>()> days_;
    std::vector<UUID> ids_;
    bool drawn_ = false;
};

}  // namespace kelvo
