/*
 * Checks that a binding and the overlay stack keep each other in step, for sheets bound to a bool
 * and for overlays bound to an optional item. Writing the state presents or dismisses an overlay,
 * and a dismissal from the stack writes the state back. A presenter placed in the hosted window's
 * content ties the two together, and its own visibility and lifetime count as well. Once the
 * presenter is on screen, many checks follow a write without settling, since the change has to
 * take effect within the call.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Overlays/KItemPresentation.hpp"
#include "Kelvo/Theme/Overlays/KPresentation.hpp"
#include "OverlayFixtures.hpp"

namespace kelvo {
namespace {

using testing::HostedWindow;

// The id decides whether an item is the same one; the name only feeds the content, so changing it
// alone does not open a new overlay.
struct Day {
    int id;
    QString name;
};

// A widget inside the host's content that presents; not yet shown unless the window is.
QWidget* presenterIn(HostedWindow& hosted) {
    auto* presenter = new QWidget(hosted.content);
    hosted.content->layout()->addWidget(presenter);
    return presenter;
}

TEST(PresentationTests, ABindingFollowsTheStackAndPresentsOnlyOnce) {
    // The window starts hidden, so the presenter is not visible and a binding that is already true
    // has to wait.
    HostedWindow hosted(false);
    QWidget* presenter = presenterIn(hosted);
    KState<bool> open(true);
    int built = 0;
    kSheet(presenter, open.binding(), QStringLiteral("设置"), [&] {
        ++built;
        return testing::sizedContent(100, 80);
    });
    EXPECT_TRUE(hosted.store().entries().empty());

    // Already true when first shown: presented at once.
    hosted.show();
    ASSERT_EQ(hosted.store().entries().size(), 1u);
    EXPECT_EQ(hosted.store().entries().front().title, QStringLiteral("设置"));

    // True again while on the stack adds nothing.
    open.set(true);
    EXPECT_EQ(hosted.store().entries().size(), 1u);
    // Counts the builder's runs: setting true twice built the content once.
    EXPECT_EQ(built, 1);

    open.set(false);
    EXPECT_TRUE(hosted.store().entries().empty());

    // Dismissed from the stack: the binding turns false.
    open.set(true);
    // Dismisses through the store and not the binding, to check the way back from the stack to the
    // state.
    hosted.store().dismiss(hosted.store().entries().front().id);
    EXPECT_FALSE(open.get());
}

TEST(PresentationTests, PresentingFromAnOverlayDismissedInTheSameTurnIsRefused) {
    HostedWindow hosted;
    KState<bool> outer(true);
    KState<bool> inner(false);
    QWidget* innerPresenter = nullptr;
    kSheet(presenterIn(hosted), outer.binding(), QStringLiteral("外层"), [&] {
        auto* content = testing::sizedContent(200, 200);
        innerPresenter = new QWidget(content);
        kSheet(innerPresenter, inner.binding(), QStringLiteral("内层"), [] { return testing::sizedContent(50, 50); });
        return content;
    });
    // The outer sheet is bound while already true; settling lets its new presenter appear and its
    // content, with the inner presenter, be built.
    HostedWindow::settle();
    ASSERT_EQ(hosted.store().entries().size(), 1u);
    ASSERT_NE(innerPresenter, nullptr);
    // Content inside an overlay carries that overlay's id in its environment, which ties a nested
    // presentation to its parent.
    ASSERT_TRUE(KEnv::of(innerPresenter).overlayID.has_value());

    outer.set(false);
    // No settling in between: outer has just left the stack, so inner asks to open under a parent
    // that is no longer there.
    inner.set(true);
    // A refused presentation writes the binding back to false, so the state does not claim an
    // overlay that never opened.
    EXPECT_FALSE(inner.get());
    EXPECT_TRUE(hosted.store().entries().empty());
}

TEST(PresentationTests, AnItemOverlayFollowsTheItemsIdentity) {
    HostedWindow hosted;
    KState<std::optional<Day>> item;
    std::vector<QString> builtFor;
    auto* presentation = new KItemPresentation<Day>(presenterIn(hosted), item.binding(), QStringLiteral("编辑"),
                                                    [&](const Day& day) {
                                                        builtFor.push_back(day.name);
                                                        return new QLabel(day.name);
                                                    });
    item.set(Day{1, QStringLiteral("生日")});
    ASSERT_EQ(hosted.store().entries().size(), 1u);
    const UUID first = hosted.store().entries().front().id;

    // Another id: the old overlay goes (the binding keeps the new item), a new one opens.
    item.set(Day{2, QStringLiteral("旅行")});
    ASSERT_EQ(hosted.store().entries().size(), 1u);
    EXPECT_NE(hosted.store().entries().front().id, first);
    ASSERT_TRUE(item.get().has_value());
    // Removing the first overlay must not clear the binding, as a normal dismissal would, or the
    // new item would be lost.
    EXPECT_EQ(item.get()->id, 2);

    // The same id with another value keeps the overlay and its first content.
    const UUID second = hosted.store().entries().front().id;
    item.set(Day{2, QStringLiteral("改名")});
    EXPECT_EQ(hosted.store().entries().front().id, second);
    // Three items were set but only two built: the renamed one shares id 2 and reuses the existing
    // overlay and its label.
    EXPECT_EQ(builtFor, (std::vector<QString>{QStringLiteral("生日"), QStringLiteral("旅行")}));
    EXPECT_EQ(presentation->id(), second);

    // Dismissed from the stack: the binding is cleared.
    hosted.store().dismiss(second);
    EXPECT_FALSE(item.get().has_value());

    item.set(Day{3, QStringLiteral("节日")});
    ASSERT_EQ(hosted.store().entries().size(), 1u);
    // Clearing the item is the counterpart of setting a bool binding to false.
    item.set(std::nullopt);
    EXPECT_TRUE(hosted.store().entries().empty());
}

TEST(PresentationTests, ThePresentingWidgetGoingAwayDismissesButTheWindowsHidingDoesNot) {
    HostedWindow hosted;
    KState<bool> kept(true);
    KState<bool> destroyed(true);
    KState<bool> hidden(true);
    // Gives each presenter its own sheet and state, so that the three ways of disappearing can be
    // told apart.
    const auto sheet = [](QWidget* presenter, const KState<bool>& state) {
        kSheet(presenter, state.binding(), QStringLiteral("表"), [] { return testing::sizedContent(60, 40); });
    };
    sheet(presenterIn(hosted), kept);
    QWidget* doomed = presenterIn(hosted);
    sheet(doomed, destroyed);
    QWidget* hiding = presenterIn(hosted);
    sheet(hiding, hidden);
    HostedWindow::settle();
    ASSERT_EQ(hosted.store().entries().size(), 3u);

    // The return to the tray hides the whole window: nothing is dismissed.
    hosted.store().hideWindows();
    // This hides the presenters along with their window, which must not be taken for a presenter
    // going away by itself.
    hosted.window->hide();
    HostedWindow::settle();
    EXPECT_EQ(hosted.store().entries().size(), 3u);
    EXPECT_TRUE(kept.get());
    hosted.window->show();
    HostedWindow::settle();

    delete doomed;
    // The entry is gone as soon as the delete returns, with no event processing in between.
    EXPECT_EQ(hosted.store().entries().size(), 2u);
    EXPECT_FALSE(destroyed.get());

    // Here the presenter alone is hidden while its window stays visible, and that does dismiss its
    // sheet.
    hiding->hide();
    EXPECT_EQ(hosted.store().entries().size(), 1u);
    EXPECT_FALSE(hidden.get());
    EXPECT_TRUE(kept.get());
}

TEST(PresentationTests, OutsideAnOverlayTheEnvironmentHasNoOverlayAndDismissDoesNothing) {
    QWidget lone;
    const KEnv& env = KEnv::of(&lone);
    // A widget outside an overlay gets a default size of 1000 by 1000 rather than an empty one.
    EXPECT_EQ(env.overlayAvailableSize, QSizeF(1000, 1000));
    EXPECT_FALSE(env.overlayID.has_value());
    EXPECT_EQ(env.overlayStore, nullptr);
    // There is no store to ask; the test passes if the call simply returns.
    env.dismiss();
}

}  // namespace
}  // namespace kelvo
