#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "KelvoCore/Support/Date.hpp"
#include "ScopedEnvironment.hpp"
#include "TemporaryFolder.hpp"
#include "TestSupport.hpp"

namespace kelvo::testing {

inline std::time_t secondsOf(Date date) { return static_cast<std::time_t>(date.timeIntervalSince1970()); }

// The C library's reading of the zone files, through TZ: the independent reader Kelvo must agree with.
class SystemClock {
public:
    explicit SystemClock(const std::string& zone) : timeZone_("TZ", ":" + zone) { ::tzset(); }

    std::optional<long> offsetAt(std::time_t instant) const {
        std::tm local{};
        if (!::localtime_r(&instant, &local)) return std::nullopt;
        return local.tm_gmtoff;
    }

private:
    // Destroyed after the variable is restored, so the C library reads it again then.
    struct ReadAgain {
        ~ReadAgain() { ::tzset(); }
    } readAgain_;
    ScopedEnvironment timeZone_;
};

// A compiled zone file (TZif version 2) written the way zic writes one.
struct ZoneFile {
    struct Type {
        std::int32_t offset;
        bool isDaylightSaving;
        std::string abbreviation;
    };
    std::vector<Type> types;
    std::vector<std::pair<Date, std::uint8_t>> transitions;
    std::string footer;
    // As the right/ zones count them, each a second more than the one before.
    int leapSeconds = 0;

    std::string bytes() const {
        std::string characters;
        std::string typeRecords;
        for (const Type& type : types) {
            append(typeRecords, type.offset, 4);
            typeRecords += static_cast<char>(type.isDaylightSaving);
            typeRecords += static_cast<char>(characters.size());
            characters += type.abbreviation + '\0';
        }
        // The 32-bit block for readers of version 1, kept to one type with an empty abbreviation
        // as zic's slim files keep it.
        std::string file = header(0, 1, 1);
        append(file, types.front().offset, 4);
        file += std::string{static_cast<char>(types.front().isDaylightSaving), '\0', '\0'};
        file += header(transitions.size(), types.size(), characters.size(), leapSeconds);
        for (const auto& [at, type] : transitions) append(file, secondsOf(at), 8);
        for (const auto& [at, type] : transitions) file += static_cast<char>(type);
        file += typeRecords + characters;
        for (int leap = 1; leap <= leapSeconds; ++leap) {
            append(file, secondsOf(utcDate(1972, 7, 1)) + leap * 31536000, 8);
            append(file, leap, 4);
        }
        return file + "\n" + footer + "\n";
    }

private:
    static void append(std::string& bytes, std::int64_t value, int width) {
        for (int shift = 8 * (width - 1); shift >= 0; shift -= 8) bytes += static_cast<char>(value >> shift & 0xff);
    }
    static std::string header(std::size_t transitions, std::size_t types, std::size_t characters,
                              std::size_t leapSeconds = 0) {
        std::string bytes = "TZif2" + std::string(15, '\0');
        for (const std::size_t count : {std::size_t{0}, std::size_t{0}, leapSeconds, transitions, types, characters}) {
            append(bytes, static_cast<std::int64_t>(count), 4);
        }
        return bytes;
    }
};

// A folder of zone files of the test's own, taken as the system's through TZDIR, which the C
// library reads too.
class OwnZoneFolder {
public:
    OwnZoneFolder() : zoneFolder_("TZDIR", folder_.path().string()) {}

    void write(const std::string& identifier, const std::string& bytes) const {
        const std::filesystem::path file = folder_.file(identifier);
        std::filesystem::create_directories(file.parent_path());
        // Replaced as a package update replaces it: a new file renamed over the old one.
        const std::filesystem::path written = file.string() + ".new";
        std::ofstream(written, std::ios::binary) << bytes;
        std::filesystem::rename(written, file);
    }

    const std::filesystem::path& path() const { return folder_.path(); }

private:
    TemporaryFolder folder_;
    ScopedEnvironment zoneFolder_;
};

}  // namespace kelvo::testing
