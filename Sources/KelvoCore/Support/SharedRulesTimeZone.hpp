#pragma once

#include <memory>

#include <unicode/rbtz.h>

namespace kelvo {

// ICU's rule-based zone, made once and shared by every copy, with its listed transitions in a
// table. ICU copies a zone into each calendar and format, and often again inside them: a plain
// rule-based zone works out all its transitions anew for every copy, walks them one by one for
// every offset, and copies whole rules into every transition it reports. Here a copy costs a
// pointer, and an offset or a transition before the zone's annual rules take over a binary search;
// everything else is the shared zone's answer. This zone's own rules are a stand-in that nothing
// reads.
class SharedRulesTimeZone final : public icu::RuleBasedTimeZone {
public:
    // `rules` must be complete.
    explicit SharedRulesTimeZone(std::unique_ptr<const icu::RuleBasedTimeZone> rules);

    const icu::RuleBasedTimeZone& rules() const;

    SharedRulesTimeZone* clone() const override;
    bool operator==(const icu::TimeZone& other) const override;
    UClassID getDynamicClassID() const override;

    int32_t getOffset(uint8_t era, int32_t year, int32_t month, int32_t day, uint8_t dayOfWeek, int32_t millis,
                      UErrorCode& status) const override;
    int32_t getOffset(uint8_t era, int32_t year, int32_t month, int32_t day, uint8_t dayOfWeek, int32_t millis,
                      int32_t monthLength, UErrorCode& status) const override;
    void getOffset(UDate date, UBool local, int32_t& rawOffset, int32_t& dstOffset,
                   UErrorCode& status) const override;
    void getOffsetFromLocal(UDate date, UTimeZoneLocalOption nonExistingTimeOpt,
                            UTimeZoneLocalOption duplicatedTimeOpt, int32_t& rawOffset, int32_t& dstOffset,
                            UErrorCode& status) const override;
    // The shared rules never change: ignored, as a rule-based zone ignores it.
    void setRawOffset(int32_t offsetMillis) override;
    int32_t getRawOffset() const override;
    int32_t getDSTSavings() const override;
    UBool useDaylightTime() const override;
    UBool inDaylightTime(UDate date, UErrorCode& status) const override;
    UBool hasSameRules(const icu::TimeZone& other) const override;
    UBool getNextTransition(UDate base, UBool inclusive, icu::TimeZoneTransition& result) const override;
    UBool getPreviousTransition(UDate base, UBool inclusive, icu::TimeZoneTransition& result) const override;
    int32_t countTransitionRules(UErrorCode& status) const override;
    void getTimeZoneRules(const icu::InitialTimeZoneRule*& initial, const icu::TimeZoneRule* trsrules[],
                          int32_t& trscount, UErrorCode& status) const override;

private:
    struct Shared;
    explicit SharedRulesTimeZone(std::shared_ptr<const Shared> shared);

    std::shared_ptr<const Shared> shared_;
};

}  // namespace kelvo
