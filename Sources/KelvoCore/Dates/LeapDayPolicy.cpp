/*
 * Links the policy to its Chinese texts and to the stored repetition string, which recurrenceRaw()
 * writes and fromRecurrenceRaw() reads back.
 */
#include "KelvoCore/Dates/LeapDayPolicy.hpp"

namespace kelvo {

std::string_view LeapDayPolicy::displayName() const {
    return *this == exactDate ? "仅在 2 月 29 日" : "每年 2 月末";
}

std::string_view LeapDayPolicy::explanation() const {
    return *this == exactDate ? "只在存在 2 月 29 日的年份发生；平年跳过，不顺延。"
                              : "每年发生一次：平年 2 月 28 日，闰年 2 月 29 日。";
}

std::string_view LeapDayPolicy::recurrenceRaw() const {
    // The exact-date policy is the plain yearly repetition.
    return *this == exactDate ? "yearly" : "yearly:februaryEnd";
}

LeapDayPolicy LeapDayPolicy::fromRecurrenceRaw(std::string_view raw) {
    // Comparing with the written form keeps both directions in step; every other string, even an
    // unrelated one, yields exactDate.
    return raw == LeapDayPolicy(februaryEnd).recurrenceRaw() ? februaryEnd : exactDate;
}

}  // namespace kelvo
