#pragma once

// The two calls of the Astronomy Engine that the solar-term dates need, with the engine's
// names and meaning: a time counts days from 2000-01-01 12:00 UTC, and the sun's longitude is
// its apparent geocentric ecliptic longitude of date (aberration and nutation included).

namespace kelvo {

enum astro_status_t {
    ASTRO_SUCCESS,
    ASTRO_INVALID_PARAMETER,
    ASTRO_SEARCH_FAILURE,  // the event does not happen within the limit
    ASTRO_NO_CONVERGE,
};

struct astro_time_t {
    double ut = 0;  // Universal Time, days since 2000-01-01 12:00 UTC
    double tt = 0;  // Terrestrial Time, days since 2000-01-01 12:00 TT
};

struct astro_search_result_t {
    astro_status_t status = ASTRO_SEARCH_FAILURE;
    astro_time_t time;
};

struct astro_ecliptic_t {
    double elon = 0;  // degrees, 0 to 360, from the true equinox of date
    double elat = 0;  // degrees
};

// A Gregorian (proleptic) calendar date and time of day in UTC.
astro_time_t Astronomy_MakeTime(int year, int month, int day, int hour, int minute, double second);

// The time whose UT is the given number of days since 2000-01-01 12:00 UTC.
astro_time_t Astronomy_TimeFromDays(double ut);

// TT − UT in seconds at that UT, from the Espenak–Meeus polynomials.
double Astronomy_DeltaT_EspenakMeeus(double ut);

// The sun's apparent geocentric ecliptic coordinates of date.
astro_ecliptic_t Astronomy_SunPosition(astro_time_t time);

// The first moment in [startTime, startTime + limitDays] at which the sun's apparent ecliptic
// longitude reaches targetLon (degrees), to within 0.01 s.
astro_search_result_t Astronomy_SearchSunLongitude(double targetLon, astro_time_t startTime, double limitDays);

}  // namespace kelvo
