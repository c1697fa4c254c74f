#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

// For fuzzers whose decoder reads a file: a folder of their own and the input written into it.

// A new folder, in memory where the system offers one: our writers flush every file they write,
// which on a disk would take most of each run. The caller removes it.
inline std::filesystem::path makeFuzzFolder() {
    std::error_code error;
    const std::filesystem::path memory = "/dev/shm";
    const std::filesystem::path parent =
        std::filesystem::is_directory(memory, error) ? memory : std::filesystem::temp_directory_path();
    std::string pattern = (parent / "kelvo-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
    return pattern;
}

// One folder for the whole run, removed when the program ends normally. Never destroyed, so the
// removal at exit still has its path.
inline const std::filesystem::path& fuzzFolder() {
    static const std::filesystem::path* const folder = [] {
        const auto* made = new std::filesystem::path(makeFuzzFolder());
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(fuzzFolder(), ignored);
        });
        return made;
    }();
    return *folder;
}

inline void writeFuzzFile(const std::filesystem::path& file, std::string_view bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
