/*
 * Shows the detail page of one day in a real window and checks its texts, its buttons and its
 * geometry. A test fills a harness with a day, builds a window around the reference it gets back,
 * clicks or changes something, lets the event loop settle and reads the widgets. Harness and
 * window share the router, the pins and the services, so an effect may show on the page, in the
 * overlay host's entries or in the harness. The harness has to be declared before the window,
 * because the page works with its services and actions until the window is destroyed.
 */
#include <gtest/gtest.h>

#include <QVBoxLayout>

#include "DetailFixtures.hpp"
#include "Kelvo/Theme/Containers/KDivider.hpp"
#include "Kelvo/Theme/Controls/KButton.hpp"
#include "Kelvo/Theme/Days/KNumberBadge.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Overlays/KOverlayHost.hpp"
#include "Kelvo/Theme/Text/KText.hpp"
#include "Kelvo/Views/Detail/DetailHeroCard.hpp"
#include "Kelvo/Views/Detail/DetailSelectableText.hpp"
#include "Kelvo/Views/Detail/EventDetailInformationView.hpp"
#include "Kelvo/Views/Detail/EventDetailView.hpp"
#include "Kelvo/Theme/Overlays/KAlertContent.hpp"
#include "Kelvo/Theme/Text/KParagraph.hpp"
#include "Kelvo/Views/MainWindow/RouterErrorAlert.hpp"
#include "Kelvo/Views/MainWindow/StandInView.hpp"

namespace kelvo {
namespace {

using testing::day;
using testing::DetailHarness;
using testing::settle;
using testing::shanghaiDate;

// The page in a window under an overlay host, as the main window shows it.
struct PageWindow {
    // Owns the widget tree: the layout makes the host a child of this window, so `host` and `page`
    // are plain pointers that last as long as the struct.
    QWidget window;
    KOverlayHost* host = nullptr;
    EventDetailView* page = nullptr;

    // Without an occurrence the page is shown as opened from the list; with one it is shown as
    // opened from the calendar, which changes the back button, the mark and the count.
    PageWindow(DetailHarness& harness, const EventReference& shown, std::optional<Date> occurrence = std::nullopt,
               double fontScale = 1) {
        KEnv env;
        env.theme.fontScale = fontScale;
        env.timeZone = [] { return testing::shanghai(); };
        // The environment is on the window before the page enters it, so the font scale and the
        // time zone are in place for the first layout.
        KEnv::install(&window, env);
        page = new EventDetailView(harness.services, harness.actions, shown, occurrence);
        host = new KOverlayHost(page);
        // Turns an error set on the router into an alert entry of the host, which is where alert()
        // looks for it.
        presentRouterErrors(page, harness.router);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(host);
        window.resize(720, 760);
        window.show();
        // Tests read sizes and overlay entries straight after construction, so the window is shown
        // and settled first.
        settle();
    }

    // The alert open over the page; none while there is none.
    KAlertContent* alert() const {
        // With several entries the last one is searched, and an entry that holds no alert gives
        // null as well.
        if (host->store().entries().empty()) return nullptr;
        return host->store().window(host->store().entries().back().id)->findChild<KAlertContent*>();
    }
};

// A single day in 2200 has no next date within the supported range, so the badge falls back to a
// dash and the first row says why.
TEST(EventDetailViewTests, FromTheListAPageWithoutNextDateShowsTheDashAndCannotShare) {
    DetailHarness harness;
    PageWindow shown(harness, harness.add(day("远方", shanghaiDate(2200, 1, 1))));
    EXPECT_EQ(shown.page->backButton()->text(), QStringLiteral("所有日子"));
    EXPECT_EQ(shown.page->hero()->badge()->model().number, QStringLiteral("—"));
    EXPECT_EQ(shown.page->hero()->sentence()->text(), QStringLiteral("每一天，都更接近一点。"));
    // The mark belongs to a picked occurrence, and none was passed here.
    EXPECT_FALSE(shown.page->hero()->mark()->isVisible());
    const auto rows = shown.page->information()->rowViews();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front()->value()->text(), QStringLiteral("支持范围内无下一次"));

    // Sharing needs a valid date, so the click leaves one alert as the sole entry and no share
    // dialog.
    shown.page->shareButton()->click();
    settle();
    ASSERT_EQ(shown.host->store().entries().size(), 1u);
    EXPECT_EQ(shown.host->store().entries().front().title, QStringLiteral("操作未完成"));
    ASSERT_NE(shown.alert(), nullptr);
    EXPECT_EQ(shown.alert()->message()->text(), QStringLiteral("当前日子的日期无效，暂时无法生成分享图片。"));
}

// The yearly day would have a later date to count towards, but the picked occurrence takes its
// place and is counted from.
TEST(EventDetailViewTests, APickedPastOccurrenceIsMarkedAndCountedSince) {
    DetailHarness harness;
    PageWindow shown(harness, harness.add(day("生日", shanghaiDate(2020, 3, 1), Recurrence::yearly)),
                     shanghaiDate(2025, 3, 1));
    EXPECT_EQ(shown.page->backButton()->text(), QStringLiteral("返回日历"));
    EXPECT_TRUE(shown.page->hero()->mark()->isVisible());
    EXPECT_EQ(shown.page->hero()->mark()->text(), QStringLiteral("日历中的这次"));
    // 1 March 2025 plus 365 days is 1 March 2026, and four more make 369, which is 5 March 2026.
    EXPECT_EQ(shown.page->hero()->badge()->model().number, QStringLiteral("369"));
    EXPECT_EQ(shown.page->hero()->sentence()->text(), QStringLiteral("已经过去的日子，也值得记住。"));
}

// The button's text is driven by the stored pin, not by the click: a refused write leaves it as it
// was, and a pin cleared elsewhere changes it back.
TEST(EventDetailViewTests, ThePinButtonFollowsThePinAndKeepsItsTitleWhenWritesAreBlocked) {
    DetailHarness harness;
    const EventReference trip = harness.add(day("旅行", shanghaiDate(2026, 3, 10)));
    PageWindow shown(harness, trip);
    KGhostButton* pin = shown.page->pinButton();
    EXPECT_EQ(pin->text(), QStringLiteral("关注"));

    // While a refusal is set, the guard blocks the write and its text reaches the user unchanged
    // as the alert's message.
    harness.guard.refusal = "正在确认 iCloud 账户，稍后再试。";
    pin->click();
    settle();
    ASSERT_NE(shown.alert(), nullptr);
    EXPECT_EQ(shown.alert()->message()->text(), QStringLiteral("正在确认 iCloud 账户，稍后再试。"));
    EXPECT_EQ(pin->text(), QStringLiteral("关注"));
    // The alert holds the page until it is closed.
    harness.router.setError(std::nullopt);
    settle();

    harness.guard.refusal.reset();
    pin->click();
    settle();
    EXPECT_EQ(pin->text(), QStringLiteral("已关注"));
    EXPECT_EQ(pin->accessibleName(), QStringLiteral("已关注"));
    // Changes the pin without going through the button. No settle follows, so the text has to
    // change within this call.
    harness.pins.set(std::nullopt);
    EXPECT_EQ(pin->text(), QStringLiteral("关注"));
}

TEST(EventDetailViewTests, ShareOpensTheDialogWithTheStandInAndEditAndTrashAct) {
    DetailHarness harness;
    const EventReference trip = harness.add(day("旅行", shanghaiDate(2026, 3, 10)));
    // The day is selected first, otherwise the empty selection checked after the trash click would
    // prove nothing.
    harness.router.select(trip->id(), std::nullopt);
    PageWindow shown(harness, trip);

    shown.page->shareButton()->click();
    settle();
    const std::vector<KOverlayEntry>& entries = shown.host->store().entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.front().title, QStringLiteral("分享日子"));
    EXPECT_NE(qobject_cast<StandInView*>(entries.front().content.data()), nullptr);
    // Copied before the dismissal, so the second dialog's id can be compared with it once the
    // first entry is gone.
    const UUID first = entries.front().id;
    shown.host->store().dismiss(first);
    settle();
    // Closing the dialog must also clear the sharing state in the model; the next click then opens
    // a new entry with a new id instead of reviving the old one.
    EXPECT_EQ(shown.page->model().sharing(), std::nullopt);
    shown.page->shareButton()->click();
    settle();
    ASSERT_EQ(shown.host->store().entries().size(), 1u);
    EXPECT_NE(shown.host->store().entries().front().id, first);
    shown.host->store().dismiss(shown.host->store().entries().front().id);
    settle();

    shown.page->editButton()->click();
    ASSERT_TRUE(harness.router.editor().has_value());
    EXPECT_EQ(harness.router.editor()->eventID, trip->id());

    // The trash click does two things: the day moves to the trashed query, and the router drops
    // its selection.
    shown.page->trashButton()->click();
    settle();
    EXPECT_EQ(harness.query.trashed().size(), 1u);
    EXPECT_EQ(harness.router.selectedID(), std::nullopt);
}

TEST(EventDetailViewTests, TheShareFactoryGivesTheDialogOnPaperWithoutTheNote) {
    DetailHarness harness;
    std::optional<ShareCardStyle> style;
    std::optional<bool> includesNote;
    // Set before the page is built, since the page receives the services in its constructor. The
    // recorded locals outlive the window because they are declared before it.
    harness.services.contents.share = [&](const EventShareSnapshot&, ShareCardStyle chosen, bool note) -> QWidget* {
        style = chosen;
        includesNote = note;
        return new QWidget;
    };
    // The day has a note, so `false` below is the dialog's starting choice and not the result of
    // an empty note.
    PageWindow shown(harness, harness.add(day("旅行", shanghaiDate(2026, 3, 10), Recurrence::none, "一条备注")));
    shown.page->shareButton()->click();
    settle();
    ASSERT_EQ(shown.host->store().entries().size(), 1u);
    EXPECT_EQ(style, std::optional<ShareCardStyle>(ShareCardStyle::paper));
    EXPECT_EQ(includesNote, false);
}

// A scale of 1.5 multiplies text sizes and nothing else: a name of 26 becomes 39, a sentence of 13
// becomes 19.5 and a mark of 12 becomes 18, while the tile stays at 30 and the insets at 28.
TEST(EventDetailViewTests, FontSizesFollowTheScaleWhileInsetsAndTheTileKeepTheirSize) {
    DetailHarness harness;
    Event full = day("生日", shanghaiDate(2020, 3, 10), Recurrence::yearly, "备注", DisplayStyle::bar);
    PageWindow shown(harness, harness.add(full), std::nullopt, 1.5);
    const DetailHeroCard* hero = shown.page->hero();
    EXPECT_DOUBLE_EQ(hero->name()->style().pixelSize, 39);
    EXPECT_DOUBLE_EQ(hero->sentence()->style().pixelSize, 19.5);
    EXPECT_DOUBLE_EQ(hero->mark()->style().pixelSize, 18);
    EXPECT_DOUBLE_EQ(shown.page->trashText()->style().pixelSize, 18);
    EXPECT_DOUBLE_EQ(hero->tile().size, 30);
    EXPECT_EQ(hero->tileSlot()->size(), QSize(30, 30));
    EXPECT_EQ(hero->layout()->contentsMargins(), QMargins(28, 28, 28, 28));
    EXPECT_EQ(hero->mapTo(shown.page, QPoint(0, 0)).x(), 30);

    const auto rows = shown.page->information()->rowViews();
    ASSERT_EQ(rows.size(), 3u);
    for (const DetailInfoRow* row : rows) {
        EXPECT_DOUBLE_EQ(row->titleStyle().pixelSize, 19.5);
        EXPECT_DOUBLE_EQ(row->value()->style().pixelSize, 19.5);
        // The values keep their column: 70 for the title, 20 apart.
        EXPECT_EQ(row->value()->x(), 90);
        // Title and value on one first baseline.
        EXPECT_NEAR(row->titleTop() + row->fittedTitle().lines.front().baseline,
                    row->value()->y() + row->value()->firstBaseline(), 1);
    }
    // QRect's bottom() is top plus height minus one, so one more is taken off to get the true gap
    // of 15 between the rows.
    EXPECT_EQ(rows[1]->y() - rows[0]->geometry().bottom() - 1, 15);
    ASSERT_NE(shown.page->information()->note(), nullptr);
    EXPECT_DOUBLE_EQ(shown.page->information()->note()->style().pixelSize, 21);
    // "本轮进度" no longer fits its column on one line and wraps inside it.
    EXPECT_GT(rows[2]->fittedTitle().lines.size(), 1u);
}

// Covers the live path: the widgets already exist and must measure themselves again, where the
// test above sets the scale before they are shown.
TEST(EventDetailViewTests, AThemeChangedWhileThePageShowsResizesItsTexts) {
    DetailHarness harness;
    PageWindow shown(harness, harness.add(day("生日", shanghaiDate(2020, 3, 10), Recurrence::yearly, "备注", DisplayStyle::bar)));
    const DetailInfoRow* row = shown.page->information()->rowViews().front();
    const int height = row->height();
    // Starts from the installed environment, so that the time zone is carried over and the scale
    // is the sole difference.
    KEnv larger = KEnv::of(&shown.window);
    larger.theme.fontScale = 1.3;
    KEnv::install(&shown.window, larger);
    settle();
    EXPECT_GT(row->height(), height);
    // A QFont holds whole pixels: 13 times 1.3 is 16.9 and gives 17, and the name's 26 gives 33.8
    // and then 34.
    EXPECT_EQ(row->value()->font().pixelSize(), 17);
    // The height must match what the text needs at its current width; a height left over from the
    // old font would cut the text off.
    EXPECT_EQ(row->value()->height(), row->value()->heightForWidth(row->value()->width()));
    EXPECT_NEAR(row->titleTop() + row->fittedTitle().lines.front().baseline,
                row->value()->y() + row->value()->firstBaseline(), 1);
    EXPECT_EQ(shown.page->hero()->name()->font().pixelSize(), 34);
}

TEST(EventDetailViewTests, TheNoteSpansTheCardUnderALineAndEveryValueIsSelectablePlainText) {
    DetailHarness harness;
    // A note of one space is still a note: it is shown untrimmed, with its divider.
    PageWindow shown(harness, harness.add(day("旅行", shanghaiDate(2026, 3, 10), Recurrence::none, " ")));
    EventDetailInformationView* card = shown.page->information();
    ASSERT_NE(card->divider(), nullptr);
    ASSERT_NE(card->note(), nullptr);
    EXPECT_EQ(card->note()->text(), QStringLiteral(" "));
    EXPECT_EQ(card->divider()->height(), 1);
    EXPECT_EQ(card->note()->width(), card->width() - 2 * KSurface::padding);
    // Plain text keeps markup typed by the user from being rendered, and an accessible name is
    // required of every value and, below, of every button on the page.
    for (const DetailSelectableText* text : card->findChildren<DetailSelectableText*>()) {
        EXPECT_EQ(text->textFormat(), Qt::PlainText);
        EXPECT_TRUE(text->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
        EXPECT_FALSE(text->accessibleName().isEmpty());
    }
    for (const QAbstractButton* button : shown.page->findChildren<QAbstractButton*>()) {
        EXPECT_FALSE(button->accessibleName().isEmpty()) << button->objectName().toStdString();
    }
}

}  // namespace
}  // namespace kelvo
