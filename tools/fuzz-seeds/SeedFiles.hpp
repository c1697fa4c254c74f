#pragma once

#include <filesystem>
#include <string>

namespace kelvo::seeds {

// Writes one seed, making its folder.
void write(const std::filesystem::path& folder, const std::string& name, const std::string& bytes);
std::string readWhole(const std::filesystem::path& file);

// A private folder for writers that only write files, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace kelvo::seeds
