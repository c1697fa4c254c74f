/*
 * Builds small, predictable widget archives and offers helpers to read files back and to check
 * which file error an action throws. Everything in an archive follows from its arguments, so equal
 * arguments give equal content and tests can compare whole archives or files.
 */
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NumberedID.hpp"
#include "KelvoCore/Support/FileError.hpp"
#include "KelvoCore/WidgetArchive/WidgetArchive.hpp"
#include "ScopedEnvironment.hpp"

namespace kelvo::fixtures {

using testing::numberedID;

// The number fixes the id, name and date: record(2) has its target at 2 * 86400 = 172800 seconds.
inline WidgetEvent record(int number) {
    WidgetEvent event;
    event.id = numberedID(number);
    event.name = "日子 " + std::to_string(number);
    event.targetDate = Date(86400.0 * number);
    event.recurrenceRaw = "none";
    event.symbol = "calendar";
    return event;
}

// An archive of `count` days whose generation time tells it apart from others.
inline WidgetArchive archive(int count = 2, double generatedAt = 0) {
    std::vector<WidgetEvent> events;
    // Numbers run from 1 to `count`; a count of 0 gives an archive without days.
    for (int number = 1; number <= count; ++number) events.push_back(record(number));
    return WidgetArchive(std::move(events), Date(generatedAt), std::nullopt, "Asia/Shanghai", SortMode::daysAsc,
                         ThemeTokens::fallback(), ThemeTokens::fallback());
}

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, not an error.
inline std::string contents(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}

// No throw, a different kind and another standard exception are each recorded as a failure without
// ending the calling test.
inline void expectFileError(const std::function<void()>& action, FileError::Kind kind) {
    try {
        action();
        ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.kind(), kind) << error.what();
    } catch (const std::exception& error) {
        ADD_FAILURE() << "not a file error: " << error.what();
    }
}


}  // namespace kelvo::fixtures
