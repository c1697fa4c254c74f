/*
 * Checks how widgets find the environment installed on their root and what a new install makes
 * them do. Lookup goes up through the parents and ends at a fallback, so moving a widget changes
 * what it reads. An install repaints controls only if the look has changed, which the tests
 * measure with an event filter that counts paint events. The waits let pending paints arrive
 * before the counts are read.
 */
#include <gtest/gtest.h>

#include <map>

#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <QVBoxLayout>

#include "Kelvo/Theme/Containers/KSurface.hpp"
#include "Kelvo/Theme/Controls/KButton.hpp"
#include "Kelvo/Theme/Controls/KToggle.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "KitFixtures.hpp"

namespace kelvo {
namespace {

using testing::themeWith;

// Counts the paint events each watched widget receives.
class PaintCounter : public QObject {
public:
    void watch(QWidget* widget) {
        widget->installEventFilter(this);
        // Enters the widget at zero, so that one that is never painted still turns up in the loops
        // over counts.
        counts[widget] = 0;
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++counts[watched];
        // False passes the event on; returning true would stop the widget from painting at all.
        return false;
    }
    void reset() {
        for (auto& [widget, count] : counts) count = 0;
    }
    std::map<QObject*, int> counts;
};

TEST(KEnvTests, AWidgetReadsItsRootsValueAndOutsideAnyRootTheFallback) {
    QWidget loose;
    EXPECT_EQ(KEnv::of(&loose).theme, ThemeTokens::fallback());
    EXPECT_FALSE(KEnv::of(&loose).dark);
    EXPECT_FALSE(KEnv::of(&loose).reduceMotion);
    EXPECT_FALSE(KEnv::of(&loose).iconImage("photo.png"));
    // Asking for no widget at all is allowed and gives the fallback as well.
    EXPECT_EQ(KEnv::of(nullptr).theme, ThemeTokens::fallback());

    const auto root = testing::themedRoot(themeWith(1.2, "#112233"), true);
    // This widget has no environment of its own, so the leaf's lookup has to go past it to the
    // root.
    auto* middle = new QWidget(root.get());
    auto* leaf = new QWidget(middle);
    EXPECT_EQ(KEnv::of(leaf).theme.accent, "#112233");
    EXPECT_TRUE(KEnv::of(leaf).dark);
    EXPECT_EQ(KEnv::of(leaf).timeZone().identifier(), "Asia/Shanghai");

    // Moved to another window, it follows that window.
    leaf->setParent(&loose);
    EXPECT_EQ(KEnv::of(leaf).theme, ThemeTokens::fallback());
}

TEST(KEnvTests, TheSameLookRepaintsNothingAndAnotherRepaintsEachControlOnce) {
    const auto root = testing::themedRoot(themeWith(1));
    auto* layout = new QVBoxLayout(root.get());
    auto* button = new KPrimaryButton(QStringLiteral("保存"));
    auto* toggle = new KToggle(QStringLiteral("开机启动"));
    auto* inner = new KGhostButton(QStringLiteral("取消"));
    auto* surface = new KSurface(inner);
    layout->addWidget(button);
    layout->addWidget(toggle);
    layout->addWidget(surface);
    root->resize(300, 300);
    root->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
    // The first paints must be over before the counter is attached, or they would be counted as
    // repaints.
    QTest::qWait(50);

    PaintCounter counter;
    for (QWidget* widget : {static_cast<QWidget*>(button), static_cast<QWidget*>(toggle), static_cast<QWidget*>(surface),
                            static_cast<QWidget*>(inner)}) {
        counter.watch(widget);
    }

    KEnv same = KEnv::of(root.get());
    // Theme, darkness and motion stay as they were; just the function giving the zone is replaced.
    same.timeZone = [] { return TimeZone::utc(); };
    KEnv::install(root.get(), same);
    QTest::qWait(50);
    for (const auto& [widget, count] : counter.counts) EXPECT_EQ(count, 0) << widget->metaObject()->className();
    // The zone is read at every use, so it is taken without a repaint.
    EXPECT_EQ(KEnv::of(button).timeZone(), TimeZone::utc());

    KEnv other = KEnv::of(root.get());
    other.theme.accent = "#FF0000";
    KEnv::install(root.get(), other);
    QTest::qWait(50);
    // Exactly one paint is expected, also for the inner button, which lies in a surface that
    // repaints too. The counts were still zero from the step before, so no reset is needed.
    for (const auto& [widget, count] : counter.counts) EXPECT_EQ(count, 1) << widget->metaObject()->className();

    // A new font scale also sizes the controls anew.
    counter.reset();
    const int before = button->sizeHint().width();
    other.theme.fontScale = 1.3;
    KEnv::install(root.get(), other);
    QTest::qWait(50);
    EXPECT_GT(button->sizeHint().width(), before);
    // The layout must have acted on the larger hint as well, not just the hint itself have grown.
    EXPECT_GE(button->width(), button->sizeHint().width());
    // At least one and not exactly one, since a change of size can bring further paints with the
    // new layout.
    for (const auto& [widget, count] : counter.counts) EXPECT_GE(count, 1) << widget->metaObject()->className();
}

}  // namespace
}  // namespace kelvo
