/*
 * Tests the date picker in three layers: the month arithmetic in the model, the calendar view that
 * drives it, and the field that displays a chosen date. Dates are read in Shanghai time, and the
 * supported range runs from January of year 1 to the end of 2100, so many cases sit on those
 * limits. In the view, browsing months changes just the page shown; a day button, an accepted
 * typed date or the today button writes the bound date and reports one selection.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLayout>
#include <QTest>

#include "Kelvo/Theme/Controls/KIconButton.hpp"
#include "Kelvo/Theme/Days/CalendarPickerView.hpp"
#include "Kelvo/Theme/Days/DatePickerModel.hpp"
#include "Kelvo/Theme/Days/KDateField.hpp"
#include "Kelvo/Theme/Text/KLineEdit.hpp"
#include "Kelvo/Theme/Text/KText.hpp"
#include "KelvoCore/Dates/DateEngine.hpp"
#include "KitFixtures.hpp"

namespace kelvo {
namespace {

using namespace kelvo::testing;

// The zone is handed over as a function, which is the form the model, the view and the environment
// take.
std::function<TimeZone()> inShanghai() {
    return [] { return shanghai(); };
}

// A picker inside a root that offers `room` and keeps the bound date.
struct PickerFixture {
    explicit PickerFixture(Date bound, QSizeF room = {1000, 1000}) : date(bound) {
        KEnv env;
        env.timeZone = inShanghai();
        env.overlayAvailableSize = room;
        // The environment goes onto the root before the picker is created beneath it, so the zone
        // and the available room are in place from the start.
        KEnv::install(&root, env);
        // The picker's clock reads 2101-01-05, just past the supported range, so that going to
        // today has to be clamped. The root owns the picker as its Qt parent.
        picker = new CalendarPickerView(date.binding(), [this] { ++selections; }, inShanghai(),
                                        [] { return shanghaiDate(2101, 1, 5, 15); }, &root);
        root.show();
        QApplication::processEvents();
    }
    // Asks the model about the days of the month on display, so the result is empty when the bound
    // date lies in another month.
    std::vector<int> selectedDays() const {
        std::vector<int> days;
        for (int n = 1; n <= picker->model().dayCount(); ++n) {
            if (picker->model().isSelected(n, date.get())) days.push_back(n);
        }
        return days;
    }
    void commit(const QString& text) {
        picker->input()->setText(text);
        QTest::keyClick(picker->input(), Qt::Key_Return);
    }

    QWidget root;
    KState<Date> date;
    CalendarPickerView* picker = nullptr;
    int selections = 0;
};

// Blanks are the empty cells before day 1 in a week that starts on Monday: a month starting on
// Sunday needs 6, one starting on Monday none. The zero hour shows that a day is given as its
// midnight in the zone, although the model was opened on the 15th.
TEST(DatePickerModelTests, DayNIsDayNOfTheProlepticMonth) {
    struct Case {
        int year, month;
        int blanks, days;
    };
    const Case cases[] = {
        {2026, 3, 6, 31},  // starts on a Sunday
        {2021, 2, 0, 28},  // starts on a Monday: exactly four rows
        {1582, 10, 4, 31}, // no Julian switch
        {1, 1, 0, 31},
        {2100, 12, 2, 31},
        {2024, 2, 3, 29},
    };
    for (const Case& test : cases) {
        DatePickerModel model(shanghaiDate(test.year, test.month, 15), inShanghai());
        EXPECT_EQ(model.leadingBlanks(), test.blanks) << test.year << "-" << test.month;
        EXPECT_EQ(model.dayCount(), test.days) << test.year << "-" << test.month;
        const auto fifth = DateEngine::gregorianCalendar(shanghai()).components(*model.day(5));
        EXPECT_EQ(std::make_tuple(*fifth.year, *fifth.month, *fifth.day, *fifth.hour),
                  std::make_tuple(test.year, test.month, 5, 0));
    }
}

TEST(DatePickerModelTests, NavigationStopsAtJanuaryOfYearOneAndDecember2100) {
    DatePickerModel first(shanghaiDate(1, 1, 10), inShanghai());
    EXPECT_FALSE(first.canGoBack());
    EXPECT_TRUE(first.canGoForward());
    // Going back at the first month does nothing; the title is still January of year 1.
    first.goBack();
    EXPECT_EQ(first.title(), "0001年1月") << "four-digit years, as everywhere";

    DatePickerModel last(shanghaiDate(2101, 3, 1), inShanghai());
    EXPECT_EQ(last.title(), "2100年12月") << "a later bound opens on the last month";
    EXPECT_EQ(last.input(), "2101-03-01") << "the text box shows the bound date itself";
    EXPECT_FALSE(last.canGoForward());
    // The page was clamped to December 2100, but the bound date was not, so no day of that page
    // may appear selected.
    EXPECT_FALSE(last.isSelected(31, shanghaiDate(2101, 3, 1)));
    last.goBack();
    EXPECT_EQ(last.title(), "2100年11月");
    EXPECT_TRUE(last.canGoForward());
}

TEST(DatePickerModelTests, CompactMetricsApplyBelowFourHundredPoints) {
    // The limit itself belongs to the regular set: 399 is compact, 400 is not. The second value is
    // the picker's padding and the last the height of a day cell, as the view test further down
    // confirms.
    EXPECT_EQ(DatePickerModel::metrics(399), (DatePickerModel::Metrics{10, 14, 20, 23}));
    EXPECT_EQ(DatePickerModel::metrics(400), (DatePickerModel::Metrics{16, 18, 25, 31}));
}

TEST(CalendarPickerViewTests, ShowsTheBoundMonthAndPicksADay) {
    PickerFixture f(shanghaiDate(2026, 3, 5));
    EXPECT_EQ(f.picker->titleText()->text(), QStringLiteral("2026年3月"));
    EXPECT_EQ(f.picker->blankCount(), 6);
    ASSERT_EQ(f.picker->dayButtons().size(), 31u);
    EXPECT_EQ(f.selectedDays(), std::vector<int>{5});
    EXPECT_EQ(f.picker->input()->text(), QStringLiteral("2026-03-05"));
    EXPECT_EQ(f.picker->dayButtons()[4]->accessibleName(), QStringLiteral("2026年3月5日星期四"));

    f.picker->nextButton()->click();
    EXPECT_EQ(f.picker->titleText()->text(), QStringLiteral("2026年4月"));
    EXPECT_EQ(f.picker->input()->text(), QStringLiteral("2026-03-05")) << "navigation leaves the text alone";
    // Buttons are indexed from 0, so index 9 is the 10th, now of April. The month step before it
    // was not counted as a selection, hence the total of 1.
    f.picker->dayButtons()[9]->click();
    EXPECT_EQ(f.date.get(), shanghaiDate(2026, 4, 10));
    EXPECT_EQ(f.selections, 1);
}

TEST(CalendarPickerViewTests, ATypedDateMustBeOneTheSystemAccepts) {
    PickerFixture f(shanghaiDate(2026, 3, 5));
    // In turn: a day that does not exist, missing leading zeros, a date past the supported end,
    // and a leading space. A refused text shows the message and leaves both the bound date and the
    // selection count alone.
    for (const char* refused : {"2026-02-30", "2026-3-5", "2101-01-01", " 2026-03-05"}) {
        f.commit(QString::fromUtf8(refused));
        // isHidden reads the line's own flag, so the result does not depend on whether its parents
        // are on screen.
        EXPECT_FALSE(f.picker->invalidLine()->isHidden()) << refused;
        EXPECT_EQ(f.picker->invalidLine()->text(), QStringLiteral("请输入有效的 YYYY-MM-DD 日期，最晚为 2100-12-31"));
        EXPECT_EQ(f.date.get(), shanghaiDate(2026, 3, 5)) << refused;
        EXPECT_EQ(f.selections, 0) << refused;
    }
    f.picker->input()->setText(QStringLiteral("2026-04-01"));
    f.picker->confirmButton()->click();
    EXPECT_EQ(f.date.get(), shanghaiDate(2026, 4, 1));
    EXPECT_EQ(f.selections, 1);
}

TEST(CalendarPickerViewTests, OctoberOf1582HasAllItsDaysAndBackToTodayStopsAtTheLastDay) {
    PickerFixture f(shanghaiDate(1582, 10, 20));
    EXPECT_EQ(f.picker->blankCount(), 4);
    ASSERT_EQ(f.picker->dayButtons().size(), 31u);
    // Index 4 is 5 October, one of the days a calendar with the Julian switch would skip.
    f.picker->dayButtons()[4]->click();
    // Shanghai kept its local mean time then: midnight there is not UTC+8's.
    const auto picked = DateEngine::gregorianCalendar(shanghai()).components(f.date.get());
    EXPECT_EQ(std::make_tuple(*picked.year, *picked.month, *picked.day, *picked.hour, *picked.minute),
              std::make_tuple(1582, 10, 5, 0, 0));

    f.picker->todayButton()->click();
    // The clock's 2101-01-05 15:00 becomes the last supported day, at midnight. It counts as a
    // selection like the day button before it, which makes 2.
    EXPECT_EQ(f.date.get(), shanghaiDate(2100, 12, 31));
    EXPECT_EQ(f.selections, 2);
}

TEST(CalendarPickerViewTests, TheRoomOfTheOverlayChoosesTheMetrics) {
    // The width offered is 500 in both cases, so height alone decides. The picker's own width
    // stays 305 under either set of metrics.
    for (const auto& [height, cell, padding] : {std::tuple{399.0, 23, 14}, std::tuple{400.0, 31, 18}}) {
        PickerFixture f(shanghaiDate(2026, 3, 5), {500, height});
        EXPECT_EQ(f.picker->dayButtons().front()->height(), cell) << height;
        EXPECT_EQ(f.picker->layout()->contentsMargins().left(), padding) << height;
        EXPECT_EQ(f.picker->width(), 305);
    }
}

TEST(KDateFieldTests, TheFaceShowsTheMediumDateAndReadsTheFullOne) {
    QWidget root;
    KEnv env;
    env.timeZone = inShanghai();
    KEnv::install(&root, env);
    KState<Date> date(shanghaiDate(2026, 3, 5));
    auto* field = new KDateField(date.binding(), QStringLiteral("日期"), &root);
    root.show();
    QApplication::processEvents();
    EXPECT_EQ(field->faceText(), QStringLiteral("2026年3月5日"));
    EXPECT_EQ(field->findChild<KText*>(QStringLiteral("dateText"))->text(), QStringLiteral("2026年3月5日"));
    EXPECT_EQ(field->accessibleName(), QStringLiteral("日期"));
    EXPECT_EQ(field->accessibleDescription(), QStringLiteral("2026年3月5日星期四"));
    // No events are processed between this write and the next check, so the field has to update
    // its text as soon as the state changes.
    date.set(shanghaiDate(2026, 4, 1));
    EXPECT_EQ(field->findChild<KText*>(QStringLiteral("dateText"))->text(), QStringLiteral("2026年4月1日"));
}

}  // namespace
}  // namespace kelvo
