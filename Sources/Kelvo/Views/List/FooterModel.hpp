#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "Kelvo/Views/MainWindow/EventQuery.hpp"
#include "Kelvo/Views/MainWindow/ViewServices.hpp"
#include "KelvoCore/Model/SortMode.hpp"

namespace kelvo {

// One item of the sort menu.
struct SortMenuItem {
    QString title;
    SortMode mode;
    bool checked = false;

    bool operator==(const SortMenuItem&) const = default;
};

// The bar under the list and the calendar: the trash button's text, whether the sort menu shows and
// what it offers, and what the buttons do. Announces `changed` when the days or the settings change.
class FooterModel : public QObject {
    Q_OBJECT

public:
    FooterModel(ViewServices& services, EventQuery& query, QObject* parent = nullptr);

    QString trashTitle() const { return trashTitle(query_.trashed().size()); }
    bool showsSortMenu() const;
    std::vector<SortMenuItem> sortItems() const;

    // Writes the order the list follows.
    void chooseSort(SortMode mode);
    void showFestivals();
    void showTrash();

    static QString countText(int count);
    static QString trashTitle(std::size_t trashed);
    // Every order but the manual one, the stored one checked; a stored value that names none of
    // them checks nothing.
    static std::vector<SortMenuItem> sortItems(const std::optional<std::string>& stored);

signals:
    void changed();

private:
    ViewServices& services_;
    EventQuery& query_;
};

}  // namespace kelvo
