#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "Kelvo/Views/Festivals/FestivalAddedIndex.hpp"
#include "KelvoCore/Dates/CalendarKind.hpp"
#include "KelvoCore/Dates/SolarTerm.hpp"
#include "KelvoCore/Editing/Festival.hpp"
#include "KelvoCore/Editing/FestivalSection.hpp"
#include "KelvoCore/Model/EventIcon.hpp"

namespace kelvo {

class EventQuery;
struct ViewServices;

// What the festival library shows and does: the section, the search as typed, the rows that pass
// it, their texts and added marks, and adding a row as a new day. The added marks are worked out
// again from the main window's days after each new read of them and each counted tick of the
// clock, on the next turn of the event loop, then announced: a click that adds never sees its own
// row rebuilt inside its handler.
class FestivalLibraryModel : public QObject {
    Q_OBJECT

public:
    // One listed row: a festival of the file (by position) or a solar term.
    struct Row {
        std::optional<std::size_t> festival;
        std::optional<SolarTerm> term;
    };

    // The rows as FestivalLibrary reads them now.
    FestivalLibraryModel(ViewServices& services, EventQuery& days, QObject* parent = nullptr);
    FestivalLibraryModel(ViewServices& services, EventQuery& days, std::vector<Festival> festivals,
                         QObject* parent = nullptr);

    static std::vector<FestivalSection> sections();
    static std::vector<QString> sectionTitles();

    FestivalSection section() const { return section_; }
    // Clears the search, as a pill press does.
    void setSection(FestivalSection section);
    const QString& search() const { return search_; }
    void setSearch(const QString& search);

    const std::vector<Festival>& festivals() const { return festivals_; }
    // The rows of the section that pass the search: festivals in file order, terms in seasonal order.
    const std::vector<Row>& rows() const { return rows_; }
    int count() const { return static_cast<int>(rows_.size()); }
    QString countText() const;
    bool showsNoMatch() const { return rows_.empty(); }
    QString placeholder() const;
    QString subtitle() const;
    QString footer() const;
    // The season above the row: only above the first listed term of each season.
    std::optional<QString> seasonHeader(std::size_t index) const;
    bool dividerAfter(std::size_t index) const { return index + 1 < rows_.size(); }

    QString name(std::size_t index) const;
    // The festival's rule label, or "下一次 · <date>" / "超出支持年份" for a term.
    QString detail(std::size_t index) const;
    CalendarKind calendarKind(std::size_t index) const;
    EventIcon icon(std::size_t index) const;
    bool isAdded(std::size_t index) const;
    // A term without a next occurrence cannot be added; a festival row always can.
    bool isEnabled(std::size_t index) const;
    // "添加中秋节", or "已添加中秋节" once added.
    QString actionLabel(std::size_t index) const;

    // Builds the row's day and stores it; an undatable rule does nothing, a refusal becomes `error`.
    void add(std::size_t index);

    const std::optional<QString>& error() const { return error_; }
    void clearError();

    // Reads now whatever a notice left due, and announces it.
    void refresh();

signals:
    // The section or the search changed: another list of rows.
    void rowsChanged();
    // Added marks or term dates may differ for the same rows.
    void marksChanged();
    void errorChanged();

private:
    void filter();
    void readDays();
    void readTermDates();
    void noteChange(bool days);
    const Row& row(std::size_t index) const { return rows_.at(index); }

    ViewServices& services_;
    EventQuery& days_;
    std::vector<Festival> festivals_;
    FestivalSection section_ = FestivalSection::lunar;
    QString search_;
    std::vector<Row> rows_;
    FestivalAddedIndex index_;
    // Next occurrence of each term, by case.
    std::vector<std::optional<Date>> termDates_;
    std::vector<QString> termDetails_;
    std::optional<QString> error_;
    bool daysDue_ = false;
    bool termsDue_ = false;
    bool turnPosted_ = false;
};

}  // namespace kelvo
