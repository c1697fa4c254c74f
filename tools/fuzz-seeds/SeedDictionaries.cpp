/*
 * Derives fuzzing dictionaries from seeds already on disk, so it has to run after the seed
 * writers. For each corpus folder it reads the seeds, gathers the object keys at every depth into
 * a sorted set without duplicates, and writes them as escaped entries to a file named after the
 * folder.
 */
#include <cstdio>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "KelvoCore/Support/Json.hpp"
#include "SeedFiles.hpp"
#include "Seeds.hpp"

namespace kelvo::seeds {
namespace {

void collectKeys(const json::Value& value, std::set<std::string>& keys) {
    if (value.is_object()) {
        for (const auto& [key, member] : value.items()) {
            keys.insert(key);
            collectKeys(member, keys);
        }
    } else if (value.is_array()) {
        for (const json::Value& element : value) collectKeys(element, keys);
    }
}

// The keys of a JSON document, or of every line of a JSON-lines file; absent for anything else.
std::optional<std::set<std::string>> keysOf(const std::string& text) {
    std::set<std::string> keys;
    // The whole text is tried first; a log of several lines fails here and is then read line by
    // line.
    try {
        collectKeys(json::parse(text), keys);
        return keys;
    } catch (const std::exception&) {
    }
    std::istringstream lines(text);
    std::string line;
    bool any = false;
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        try {
            collectKeys(json::parse(line), keys);
            any = true;
        } catch (const std::exception&) {
            // A torn last line is part of such a file.
            if (lines.peek() != EOF) return std::nullopt;
        }
    }
    if (!any) return std::nullopt;
    return keys;
}

// A dictionary entry: the key as it stands in JSON, quotes included, in libFuzzer's escapes.
std::string entryOf(const std::string& key) {
    // The key id comes out as "\"id\"".
    std::string entry = "\"\\\"";
    for (const unsigned char c : key) {
        if (c == '"' || c == '\\') {
            // Two layers of escaping meet here: JSON writes a quote in a key as \", and the
            // dictionary escapes both of those characters, giving \\\".
            entry += "\\\\\\";
            entry += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            // Room for a backslash, an x, two hex digits and the closing zero. A two-byte UTF-8
            // letter such as é becomes \xC3\xA9.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            entry += escaped;
        } else {
            entry += static_cast<char>(c);
        }
    }
    return entry + "\\\"\"";
}

}  // namespace

void writeDictionaries(const std::filesystem::path& corpus, const std::filesystem::path& dictionaries) {
    for (const auto& folder : std::filesystem::directory_iterator(corpus)) {
        std::set<std::string> keys;
        bool isJson = true;
        for (const auto& seed : std::filesystem::directory_iterator(folder.path())) {
            const auto seedKeys = keysOf(readWhole(seed.path()));
            if (!seedKeys) {
                // A single seed that is not JSON rules out the whole folder, whatever keys were
                // gathered before it.
                isJson = false;
                break;
            }
            keys.insert(seedKeys->begin(), seedKeys->end());
        }
        if (!isJson || keys.empty()) continue;
        std::filesystem::create_directories(dictionaries);
        std::ofstream dictionary(dictionaries / (folder.path().filename().string() + ".dict"), std::ios::binary);
        dictionary << "# The keys of this fuzzer's seeds, written by FuzzSeeds.\n";
        for (const std::string& key : keys) dictionary << entryOf(key) << "\n";
    }
}

}  // namespace kelvo::seeds
