/*
 * Asks a LaterTurns for two pieces and steps the Qt event loop by hand, comparing the log of runs
 * after each turn.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "Kelvo/Services/Shell/LaterTurns.hpp"

namespace kelvo {
namespace {

TEST(LaterTurnsTests, EachTurnRunsOneWaitingPieceOnceHoweverOftenItWasAskedFor) {
    LaterTurns turns;
    std::vector<std::string> runs;
    LaterTurns::Piece label = 0;
    bool labelAsksAgain = true;
    label = turns.add([&] {
        runs.push_back("label");
        // The exchange lets label ask again just once, from inside its own run; it then queues
        // behind conflicts, giving label, conflicts, label and an idle fourth turn.
        if (std::exchange(labelAsksAgain, false)) turns.request(label);
    });
    const LaterTurns::Piece conflicts = turns.add([&] { runs.push_back("conflicts"); });

    turns.request(label);
    turns.request(conflicts);
    turns.request(label);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(runs.empty()) << "nothing runs on the asking turn, nor with the calls posted on it";
    const std::vector<std::vector<std::string>> expected{
        {"label"}, {"label", "conflicts"}, {"label", "conflicts", "label"}, {"label", "conflicts", "label"}};
    for (const auto& after : expected) {
        QCoreApplication::processEvents();
        EXPECT_EQ(runs, after);
    }
}

}  // namespace
}  // namespace kelvo
