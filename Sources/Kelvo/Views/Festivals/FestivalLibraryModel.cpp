/*
 * Keeps the rows of the festival library for one section and search text, and answers what each
 * row shows. Choosing a section or typing refills the rows at once and emits rowsChanged. Changes
 * of the kept days or the clock only mark the added index and the term dates as due; a single
 * later turn rebuilds them and emits marksChanged. Adding a row builds a day with FestivalImporter
 * and inserts it into the store, while the row's added mark follows when the day query reports the
 * change.
 */
#include "Kelvo/Views/Festivals/FestivalLibraryModel.hpp"

#include <exception>

#include <QTimer>

#include "Kelvo/Services/Appearance/FestivalLibrary.hpp"
#include "Kelvo/Services/Shell/AppTimeZone.hpp"
#include "Kelvo/Views/Festivals/FestivalImporter.hpp"
#include "Kelvo/Views/Festivals/FestivalTexts.hpp"
#include "Kelvo/Views/MainWindow/EventQuery.hpp"
#include "Kelvo/Views/MainWindow/ViewServices.hpp"
#include "KelvoCore/Model/EventValidationError.hpp"
#include "KelvoCore/Support/Unicode.hpp"

namespace kelvo {

FestivalLibraryModel::FestivalLibraryModel(ViewServices& services, EventQuery& days, QObject* parent)
    : FestivalLibraryModel(services, days, FestivalLibrary::load(), parent) {}

// The index, term dates and rows are filled here directly, so a new model can answer before the
// first timer turn. The rowsChanged emitted by this first filter comes before anyone can have
// connected to it.
FestivalLibraryModel::FestivalLibraryModel(ViewServices& services, EventQuery& days, std::vector<Festival> festivals,
                                           QObject* parent)
    : QObject(parent), services_(services), days_(days), festivals_(std::move(festivals)) {
    connect(&days_, &EventQuery::changed, this, [this] { noteChange(true); });
    // A counted tick also follows a change of the application's zone, in which dates are matched.
    connect(&services_.clock, &AppClock::nowChanged, this, [this] { noteChange(true); });
    readDays();
    readTermDates();
    filter();
}

std::vector<FestivalSection> FestivalLibraryModel::sections() {
    return {FestivalSection::lunar, FestivalSection::solar, FestivalSection::commemoration, FestivalSection::terms};
}

std::vector<QString> FestivalLibraryModel::sectionTitles() {
    std::vector<QString> titles;
    for (const FestivalSection section : sections()) titles.push_back(QString::fromUtf8(section.title()));
    return titles;
}

void FestivalLibraryModel::setSection(FestivalSection section) {
    // Pressing the pill already chosen changes nothing, the search included.
    if (section == section_) return;
    section_ = section;
    // Cleared before filtering, so the new section opens with all its rows and a single
    // rowsChanged covers both changes.
    search_.clear();
    filter();
}

void FestivalLibraryModel::setSearch(const QString& search) {
    if (search == search_) return;
    search_ = search;
    filter();
}

void FestivalLibraryModel::filter() {
    rows_.clear();
    const std::string typed = search_.toStdString();
    const unicode::CaselessSearch names(typed);
    if (section_ == FestivalSection::terms) {
        for (const SolarTerm term : SolarTerm::seasonalOrder()) {
            // Season names only as typed: "春季" is found by "春", never by a case variant.
            if (typed.empty() || names.isFoundIn(term.name()) ||
                std::string_view(term.season()).find(typed) != std::string_view::npos) {
                // A row holds either a term or a festival position, never both. The accessors test
                // the term first and read the position only when there is none.
                rows_.push_back({std::nullopt, term});
            }
        }
    } else {
        for (std::size_t position = 0; position < festivals_.size(); ++position) {
            const Festival& festival = festivals_[position];
            if (festival.librarySection() != section_) continue;
            if (!typed.empty() && !names.isFoundIn(festival.name)) continue;
            // The row keeps a position in festivals_, not a copy, so that list must keep its order
            // while rows point into it.
            rows_.push_back({position, std::nullopt});
        }
    }
    emit rowsChanged();
}

// The due mark is cleared before reading, so a change noted during the read is not lost.
void FestivalLibraryModel::readDays() {
    daysDue_ = false;
    index_ = FestivalAddedIndex(days_.events(), AppTimeZone::current(services_.defaults));
}

void FestivalLibraryModel::readTermDates() {
    termsDue_ = false;
    // Both tables are indexed by the term's case value, while the loop below runs in seasonal
    // order, so they get their full size first and are written by position.
    termDates_.assign(SolarTerm::rawValues.size(), std::nullopt);
    termDetails_.assign(SolarTerm::rawValues.size(), QString());
    const AppClock& clock = services_.clock;
    const DateFormatStyle style = AppTimeZone::dateStyle(DateFormatStyle::DateStyle::abbreviated,
                                                         DateFormatStyle::TimeStyle::omitted, services_.defaults);
    for (const SolarTerm term : SolarTerm::seasonalOrder()) {
        const auto position = static_cast<std::size_t>(static_cast<SolarTerm::Case>(term));
        termDates_[position] = FestivalImporter::nextTermDate(term, clock.now(), clock.timeZone());
        // A term without a next date gets the out-of-range text, and isEnabled reports its row as
        // disabled.
        termDetails_[position] = termDates_[position]
                                     ? QString::fromUtf8(FestivalTexts::nextPrefix) +
                                           QString::fromStdString(style.format(*termDates_[position]))
                                     : QString::fromUtf8(FestivalTexts::outOfRange);
    }
}

// Joins a burst of changes into one refresh: three signals in the same turn set the marks three
// times but post one timer. With `this` as context, Qt drops the timer if the model is destroyed
// first.
void FestivalLibraryModel::noteChange(bool days) {
    if (days) daysDue_ = true;
    termsDue_ = true;
    if (turnPosted_) return;
    turnPosted_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before refresh, so a change raised by a marksChanged listener posts a new turn
        // instead of being swallowed.
        turnPosted_ = false;
        refresh();
    });
}

// Calling this directly brings the marks up to date early; the turn already posted then finds
// nothing due and emits nothing.
void FestivalLibraryModel::refresh() {
    if (!daysDue_ && !termsDue_) return;
    if (daysDue_) readDays();
    if (termsDue_) readTermDates();
    emit marksChanged();
}

QString FestivalLibraryModel::countText() const { return FestivalTexts::count(count()); }

QString FestivalLibraryModel::placeholder() const {
    return QString::fromUtf8(section_ == FestivalSection::terms ? FestivalTexts::termsPlaceholder
                                                                 : FestivalTexts::festivalsPlaceholder);
}

QString FestivalLibraryModel::subtitle() const { return QString::fromUtf8(section_.subtitle()); }

QString FestivalLibraryModel::footer() const {
    return QString::fromUtf8(section_ == FestivalSection::terms ? FestivalTexts::termsFooter
                                                                 : FestivalTexts::festivalsFooter);
}

// Gives the season's title only for its first row among those shown, by looking back through the
// earlier rows. If a search leaves just the third and fifth spring terms, the third carries the
// header. Festival rows have none.
std::optional<QString> FestivalLibraryModel::seasonHeader(std::size_t index) const {
    const auto& term = row(index).term;
    if (!term) return std::nullopt;
    for (std::size_t earlier = 0; earlier < index; ++earlier) {
        if (rows_[earlier].term && rows_[earlier].term->season() == term->season()) return std::nullopt;
    }
    return QString::fromUtf8(term->season());
}

QString FestivalLibraryModel::name(std::size_t index) const {
    const Row& shown = row(index);
    if (shown.term) return QString::fromUtf8(shown.term->name());
    return QString::fromStdString(festivals_[*shown.festival].name);
}

QString FestivalLibraryModel::detail(std::size_t index) const {
    const Row& shown = row(index);
    if (shown.term) return termDetails_[static_cast<std::size_t>(static_cast<SolarTerm::Case>(*shown.term))];
    return QString::fromStdString(festivals_[*shown.festival].ruleLabel());
}

CalendarKind FestivalLibraryModel::calendarKind(std::size_t index) const {
    const Row& shown = row(index);
    // Terms count as solar here, as FestivalImporter::event makes them.
    if (shown.term) return CalendarKind::solar;
    return festivals_[*shown.festival].isLunar() ? CalendarKind::lunar : CalendarKind::solar;
}

EventIcon FestivalLibraryModel::icon(std::size_t index) const {
    const Row& shown = row(index);
    if (shown.term) return EventIcon::forTerm(*shown.term);
    return festivals_[*shown.festival].icon();
}

// Answers from the index as last built, so after an add it changes only once refresh has run.
bool FestivalLibraryModel::isAdded(std::size_t index) const {
    const Row& shown = row(index);
    if (shown.term) return index_.holds(*shown.term);
    return index_.holds(festivals_[*shown.festival]);
}

// Festivals are always enabled, even if their rule cannot be dated; add then returns without a
// day.
bool FestivalLibraryModel::isEnabled(std::size_t index) const {
    const Row& shown = row(index);
    if (!shown.term) return true;
    return termDates_[static_cast<std::size_t>(static_cast<SolarTerm::Case>(*shown.term))].has_value();
}

QString FestivalLibraryModel::actionLabel(std::size_t index) const {
    return FestivalTexts::actionLabel(isAdded(index), name(index).toStdString());
}

void FestivalLibraryModel::add(std::size_t index) {
    if (index >= rows_.size()) return;
    // The row is copied, so it stays valid even if rows_ is refilled before this call ends.
    const Row shown = rows_[index];
    const Date now = services_.clock.now();
    const TimeZone zone = AppTimeZone::current(services_.defaults);
    const std::optional<Event> day = shown.term ? FestivalImporter::event(*shown.term, now, zone)
                                                : FestivalImporter::event(festivals_[*shown.festival], now, zone);
    // A rule that gives no date ends here quietly, with no error set.
    if (!day) return;
    try {
        // The startup and session checks come before the insert, so when either throws, nothing is
        // inserted.
        if (const auto startupError = services_.store.startupError()) {
            throw EventValidationError(FestivalTexts::notRecoveredPrefix + *startupError);
        }
        services_.guard.requireWritableSession();
        services_.store.insert(*day, services_.store.mainContext());
    } catch (const std::exception& failure) {
        // The text stays until clearError drops it or a later failure replaces it; a later
        // successful add leaves it in place.
        error_ = QString::fromUtf8(failure.what());
        emit errorChanged();
    }
}

void FestivalLibraryModel::clearError() {
    // Without an error there is nothing to announce, so repeated calls emit no extra signal.
    if (!error_) return;
    error_.reset();
    emit errorChanged();
}

}  // namespace kelvo
