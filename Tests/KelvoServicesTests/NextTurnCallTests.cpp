/*
 * Checks that requests made before Qt delivers posted events share one run, and that a request
 * from inside the work earns another.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "Kelvo/Services/Shell/NextTurnCall.hpp"

namespace kelvo {
namespace {

TEST(NextTurnCallTests, RequestsBeforeTheNextTurnRunTheWorkOnceThereAndARequestFromTheWorkRunsItAgain) {
    int runs = 0;
    // The work needs its own owner, so this is filled in before the first request.
    NextTurnCall* call = nullptr;
    NextTurnCall owned([&] {
        if (++runs == 1) call->request();
    });
    call = &owned;

    owned.request();
    owned.request();
    EXPECT_EQ(runs, 0) << "nothing runs on the asking turn";
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(runs, 1);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(runs, 2) << "asked for while it ran";
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace kelvo
