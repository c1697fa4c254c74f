/*
 * Checks the rules of the overlay stack: which entries are accepted, what one dismissal removes
 * and in which order the dismissal actions run. The first two tests use a bare store with no host
 * window; the last one uses a hosted window, because it needs mounted panels to hide and show.
 * Actions append their entry's name to a log, from which the tests read the order of calls.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QWidget>

#include "Kelvo/Theme/Overlays/KOverlayStore.hpp"
#include "OverlayFixtures.hpp"

namespace kelvo {
namespace {

KOverlayEntry entry(const UUID& id, std::optional<UUID> parent, std::vector<std::string>* log, std::string name) {
    return {id, parent, QString::fromStdString(name), nullptr, [log, name] { log->push_back(name); }, {}};
}

TEST(OverlayStoreTests, DismissingAParentRemovesItsDescendantsInOneChangeAndTellsTheDeepestFirst) {
    KOverlayStore store;
    std::vector<std::string> log;
    const UUID a = UUID::random(), b = UUID::random(), c = UUID::random(), d = UUID::random();
    // Builds the chain A, B, C with D as a separate root. Parents go in first, since an entry
    // whose parent is not on the stack is refused.
    ASSERT_TRUE(store.present(entry(a, std::nullopt, &log, "A")));
    ASSERT_TRUE(store.present(entry(b, a, &log, "B")));
    ASSERT_TRUE(store.present(entry(c, b, &log, "C")));
    ASSERT_TRUE(store.present(entry(d, std::nullopt, &log, "D")));

    QSignalSpy changes(&store, &KOverlayStore::entriesChanged);
    // A value no stack here reaches, so the check below fails if the action never runs.
    std::size_t sizeSeenByActions = 99;
    log.clear();
    // The first action already sees the stack without every removed entry.
    const_cast<KOverlayEntry&>(store.entries()[2]).onDismiss = [&] {
        // Index 2 is C, the deepest entry and so the first one told. By then A, B and C have all
        // left and only D remains, giving a size of 1.
        sizeSeenByActions = store.entries().size();
        log.push_back("C");
    };
    store.dismiss(a);

    EXPECT_EQ(changes.count(), 1);
    ASSERT_EQ(store.entries().size(), 1u);
    EXPECT_EQ(store.entries().front().id, d);
    EXPECT_EQ(log, (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(sizeSeenByActions, 1u);

    // The id is no longer on the stack, so this must not announce another change.
    store.dismiss(a);
    EXPECT_EQ(changes.count(), 1);
}

TEST(OverlayStoreTests, AMissingParentIsRefusedAndARepeatedIdChangesNothing) {
    KOverlayStore store;
    std::vector<std::string> log;
    QSignalSpy changes(&store, &KOverlayStore::entriesChanged);

    // A QPointer turns null when its widget is deleted, which shows that the store disposed of the
    // content.
    QPointer<QWidget> refusedContent = new QWidget;
    KOverlayEntry orphan = entry(UUID::random(), UUID::random(), &log, "orphan");
    orphan.content = refusedContent;
    EXPECT_FALSE(store.present(orphan));
    EXPECT_TRUE(store.entries().empty());

    const UUID id = UUID::random();
    EXPECT_TRUE(store.present(entry(id, std::nullopt, &log, "first")));
    // A repeated id still reports success, but the first entry stays as it was and the second is
    // dropped.
    EXPECT_TRUE(store.present(entry(id, std::nullopt, &log, "second")));
    ASSERT_EQ(store.entries().size(), 1u);
    EXPECT_EQ(store.entries().front().title, QStringLiteral("first"));
    // Only the first accepted entry announced a change; the refused and the repeated one did not.
    EXPECT_EQ(changes.count(), 1);

    // A refused entry's content does not linger.
    testing::HostedWindow::settle();
    EXPECT_TRUE(refusedContent.isNull());
    // Neither being refused nor being a repeat counts as a dismissal, so no action ran.
    EXPECT_TRUE(log.empty());
}

TEST(OverlayStoreTests, HidingAndShowingBringsEveryPanelBackInStackOrderWithTheTopOneActive) {
    testing::HostedWindow hosted;
    KOverlayStore& store = hosted.store();
    std::vector<std::string> log;
    const UUID a = UUID::random(), b = UUID::random();
    // entry() leaves the content null; this supplies a widget so that the host has something to
    // mount in a panel.
    auto withContent = [](KOverlayEntry value) {
        value.content = testing::sizedContent(200, 100);
        return value;
    };
    store.present(withContent(entry(a, std::nullopt, &log, "A")));
    store.present(withContent(entry(b, a, &log, "B")));
    testing::HostedWindow::settle();
    QWidget* lower = store.window(a);
    QWidget* upper = store.window(b);
    ASSERT_TRUE(lower && upper);

    store.hideWindows();
    EXPECT_FALSE(lower->isVisible());
    EXPECT_FALSE(upper->isVisible());
    // Hiding touches the windows only; the stack keeps both entries, which is what lets
    // showWindows bring them back.
    EXPECT_EQ(store.entries().size(), 2u);

    store.showWindows();
    testing::HostedWindow::settle();
    EXPECT_TRUE(lower->isVisible());
    EXPECT_TRUE(upper->isVisible());
    EXPECT_EQ(QApplication::activeWindow(), upper);
    EXPECT_EQ(store.entries().size(), 2u);
    EXPECT_EQ(store.entries().back().id, b);
}

}  // namespace
}  // namespace kelvo
