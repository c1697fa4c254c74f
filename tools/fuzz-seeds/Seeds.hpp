#pragma once

#include <filesystem>

namespace kelvo::seeds {

// Each writes the seed folders of its fuzzers below `corpus`, one folder per fuzzer.
void writeCoreSeeds(const std::filesystem::path& corpus, const std::filesystem::path& festivals);
void writeCloudSeeds(const std::filesystem::path& corpus);
void writeUpdateSeeds(const std::filesystem::path& corpus);
void writeDesktopSeeds(const std::filesystem::path& corpus);

// A libFuzzer dictionary per JSON fuzzer: the keys its seeds hold, so mutations move members about.
void writeDictionaries(const std::filesystem::path& corpus, const std::filesystem::path& dictionaries);

}  // namespace kelvo::seeds
