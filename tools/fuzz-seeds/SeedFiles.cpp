/*
 * Holds the file helpers the seed writers share: binary writing and reading, and a temporary
 * folder tied to an object's lifetime.
 */
#include "SeedFiles.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace kelvo::seeds {

void write(const std::filesystem::path& folder, const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(folder);
    // Replaces a seed of the same name; other files in the folder stay.
    std::ofstream(folder / name, std::ios::binary) << bytes;
}

std::string readWhole(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) throw std::runtime_error("cannot read " + file.string());
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

ScratchFolder::ScratchFolder() {
    // mkdtemp replaces the X characters in this buffer, so the path is taken from it afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "kelvo-fuzz-seeds-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder");
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    // The error-code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace kelvo::seeds
