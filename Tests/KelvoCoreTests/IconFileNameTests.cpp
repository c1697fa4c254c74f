/*
 * Checks the rule for icon file names: one or more ASCII letters, digits, hyphens or underscores,
 * then a lowercase ".png". Separators, extra dots and blanks are refused.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "KelvoCore/Model/IconFileName.hpp"

namespace kelvo {
namespace {

TEST(IconFileNameTests, AcceptsOnlyAPlainPNGFileName) {
    for (const std::string_view name : {"E621E1F8-C36C-495A-93FC-0C247A3E6E5F.png", "icon.png", "a.png", "A_b-9.png",
                                        "-.png", "__.png"}) {
        EXPECT_TRUE(isSafeIconFileName(name)) << name;
    }
    for (const std::string_view name : {
             "", ".png", "png", "icon", "icon.PNG", "icon.jpg", "icon.png.png", "icon.png ", " icon.png",
             "icon..png", "..png", "../icon.png", "..", ".", "icons/icon.png", "/tmp/icon.png", "icon\\x.png",
             "./icon.png", "icon.png/", "~icon.png", "icon name.png", "icon%2F.png", "icon:1.png",
             "图标.png", "caf\u00e9.png", "\uff41.png",  // letters, but not ASCII
         }) {
        EXPECT_FALSE(isSafeIconFileName(name)) << '"' << name << '"';
    }
    // The explicit length keeps the zero byte in the string. Without it the second name would end
    // early as "icon.png" and be accepted.
    EXPECT_FALSE(isSafeIconFileName(std::string("icon\0.png", 9)));
    EXPECT_FALSE(isSafeIconFileName(std::string("icon.png\0", 9)));
}

}  // namespace
}  // namespace kelvo
