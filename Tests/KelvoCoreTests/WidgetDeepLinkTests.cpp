/*
 * Checks that a widget's link can be built from an optional day id and read back to that id.
 * Building gives a home link or an event link, under a scheme that depends on the preview flag;
 * reading gives an id solely for an event link of its own build. The three tests fix the exact
 * built text, then the round trip, then a list of near misses that must yield no id.
 */
#include <gtest/gtest.h>

#include "KelvoCore/WidgetArchive/WidgetDeepLink.hpp"

#include <string>
#include <vector>

namespace kelvo {
namespace {

// The dereference needs a parse that succeeds, so this text must stay a well-formed UUID.
const UUID day = *UUID::parse("3F2504E0-4F89-41D3-9A0C-0305E82C3301");

}  // namespace

TEST(WidgetDeepLinkTests, BuildsTheTwoForms) {
    EXPECT_EQ(WidgetDeepLink::url(std::nullopt, false), "kelvo://home");
    EXPECT_EQ(WidgetDeepLink::url(std::nullopt, true), "kelvo-preview://home");
    EXPECT_EQ(WidgetDeepLink::url(day, false), "kelvo://event/3F2504E0-4F89-41D3-9A0C-0305E82C3301");
    EXPECT_EQ(WidgetDeepLink::url(day, true), "kelvo-preview://event/3F2504E0-4F89-41D3-9A0C-0305E82C3301");
}

TEST(WidgetDeepLinkTests, ReadsBackWhatItBuiltForTheSameBuildOnly) {
    for (const bool preview : {false, true}) {
        SCOPED_TRACE(preview);
        EXPECT_EQ(WidgetDeepLink::eventID(WidgetDeepLink::url(day, preview), preview), day);
        EXPECT_EQ(WidgetDeepLink::eventID(WidgetDeepLink::url(day, preview), !preview), std::nullopt);
        EXPECT_EQ(WidgetDeepLink::eventID(WidgetDeepLink::url(std::nullopt, preview), preview), std::nullopt);
    }
    // Lower-case hex digits name the same id, while the next test refuses a change of case in the
    // scheme or the host.
    EXPECT_EQ(WidgetDeepLink::eventID("kelvo://event/3f2504e0-4f89-41d3-9a0c-0305e82c3301", false), day);
}

TEST(WidgetDeepLinkTests, AnythingButTheExactDayFormGivesNoID) {
    const std::string id = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";
    for (const std::string& link : std::vector<std::string>{
             "kelvo://event/" + id + "?",
             "kelvo://event/" + id + "?x=1",
             "kelvo://event/" + id + "#",
             "kelvo://event/" + id + "#top",
             "kelvo://event/" + id + "/",
             "kelvo://event/" + id + "/more",
             "kelvo://event/x/" + id,
             "kelvo://event//" + id,
             "kelvo://event/",
             "kelvo://event",
             "kelvo://EVENT/" + id,
             "KELVO://event/" + id,
             "kelvo-preview://event/" + id,
             "kelvox://event/" + id,
             "kelvo:event/" + id,
             "kelvo:///" + id,
             "kelvo://home/" + id,
             "kelvo://user@event/" + id,
             "kelvo://event:80/" + id,
             "kelvo://event/%33F2504E0-4F89-41D3-9A0C-0305E82C3301",
             "kelvo://event/3F2504E04F8941D39A0C0305E82C3301",
             "kelvo://event/{" + id + "}",
             " kelvo://event/" + id,
             "kelvo://event/" + id + " ",
             "kelvo://event/" + id + "\n",
             "",
         }) {
        // Each link is read as the non-preview build, which is why the preview scheme belongs in
        // the list. Streaming the link names the failing entry.
        EXPECT_EQ(WidgetDeepLink::eventID(link, false), std::nullopt) << link;
    }
}

}  // namespace kelvo
