/*
 * Answers what a day's page shows by working it out on each call from the day, the clock and the
 * optional picked occurrence. selectedDate() decides whether that occurrence still counts, and the
 * countdown, sentence, mark, information and share snapshot build on its answer. The clock, the
 * pins and setDay() all lead to changed, after which readers ask again. Row actions and navigation
 * are passed on to RowActions and the router.
 */
#include "Kelvo/Views/Detail/DetailModel.hpp"

#include "Kelvo/Views/Detail/DetailTexts.hpp"
#include "Kelvo/Views/List/RowActions.hpp"
#include "KelvoCore/Dates/CountdownEngine.hpp"

namespace kelvo {

DetailModel::DetailModel(ViewServices& services, RowActions& actions, EventReference day,
                         std::optional<Date> occurrence, QObject* parent)
    : QObject(parent), services_(services), actions_(actions), day_(std::move(day)), occurrence_(occurrence) {
    connect(&services_.clock, &AppClock::nowChanged, this, &DetailModel::changed);
    connect(&services_.pins, &ViewPins::pinnedIDChanged, this, &DetailModel::changed);
}

void DetailModel::setDay(EventReference day) {
    // The picked occurrence is kept, and selectedDate() checks it against the new day.
    day_ = std::move(day);
    emit changed();
}

Date DetailModel::now() const { return services_.clock.now(); }

const TimeZone& DetailModel::zone() const { return services_.clock.timeZone(); }

// A date is still an occurrence if searching from it gives the same date back. If 5 May was picked
// and the day has moved to 6 May, the search gives 6 May and the result is none.
std::optional<Date> DetailModel::selectedDate() const {
    // Asked from the occurrence itself, so a picked date stays valid after it has passed.
    if (!occurrence_ || day_->nextDate(*occurrence_, zone()) != occurrence_) return std::nullopt;
    return occurrence_;
}

std::optional<CountdownResult> DetailModel::result() const {
    std::optional<Date> target = selectedDate();
    // A picked date that no longer holds falls back to the next one from now, so the page still
    // has a countdown.
    if (!target) target = day_->nextDate(now(), zone());
    if (!target) return std::nullopt;
    return CountdownEngine::compute(now(), *target, day_->displayUnit(), zone());
}

QString DetailModel::sentence(const std::optional<CountdownResult>& result) {
    // Tested before isPast, so the day itself gets the today sentence whatever that flag says.
    if (result && result->signedDays == 0) return QString::fromUtf8(DetailTexts::todaySentence);
    if (result && result->isPast) return QString::fromUtf8(DetailTexts::pastSentence);
    return QString::fromUtf8(DetailTexts::aheadSentence);
}

QString DetailModel::sentence() const { return sentence(result()); }

QString DetailModel::backLabel() const {
    return QString::fromUtf8(occurrence_ ? DetailTexts::calendarBack : DetailTexts::allDaysBack);
}

bool DetailModel::pinned() const { return services_.pins.isPinned(day_->id()); }

QString DetailModel::pinTitle() const {
    return QString::fromUtf8(pinned() ? DetailTexts::pinnedButton : DetailTexts::pinButton);
}

std::string DetailModel::pinSymbolName() const { return pinned() ? pinnedSymbol : pinSymbol; }

std::optional<EventIcon> DetailModel::heroIcon() const { return day_->shownPresetIcon(); }

InfoRows DetailModel::information() const { return InfoRows::make(*day_, now(), zone(), selectedDate()); }

void DetailModel::setSharing(std::optional<ShareRoute> sharing) {
    sharing_ = std::move(sharing);
    emit sharingChanged();
}

void DetailModel::back() { services_.router.setSelectedID(std::nullopt); }

void DetailModel::share() {
    // The snapshot is taken at the press and stored in the route, so later ticks of the clock
    // don't alter it.
    std::optional<EventShareSnapshot> snapshot =
        EventShareSnapshot::make(*day_, selectedDate(), now(), zone(), TimeZone::system());
    if (!snapshot) {
        services_.router.setError(QString::fromUtf8(DetailTexts::shareUnavailable));
        return;
    }
    setSharing(ShareRoute{UUID::random(), std::move(*snapshot)});
}

void DetailModel::togglePin() { actions_.togglePin(*day_); }

void DetailModel::edit() { actions_.edit(*day_); }

void DetailModel::trash() { actions_.trash(*day_); }

}  // namespace kelvo
