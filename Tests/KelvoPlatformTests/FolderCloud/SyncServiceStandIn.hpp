#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace kelvo::testing {

// Stands in for a file-sync service between the roots of several computers: it copies whole files
// from one root to the others some time after they changed, in random order, and remembers what it
// wrote where, so a test can tell its writes from the computers' own.
class SyncServiceStandIn {
public:
    SyncServiceStandIn(std::vector<std::filesystem::path> roots, unsigned seed) : roots_(std::move(roots)), random_(seed) {}

    // Copies each changed file to each other root with the given chance; one log may arrive with
    // its last line cut in the middle when `tearOneLog` is set.
    void carry(double chance, bool tearOneLog = false) {
        std::vector<std::pair<std::size_t, std::filesystem::path>> files;
        for (std::size_t index = 0; index < roots_.size(); ++index) {
            for (const auto& relative : ownFiles(index)) files.emplace_back(index, relative);
        }
        std::shuffle(files.begin(), files.end(), random_);
        std::uniform_real_distribution<double> coin(0, 1);
        for (const auto& [source, relative] : files) {
            const std::string bytes = read(roots_[source] / relative);
            for (std::size_t target = 0; target < roots_.size(); ++target) {
                if (target == source || coin(random_) >= chance) continue;
                std::string carried = bytes;
                if (tearOneLog && relative.filename() == "changes.log" && carried.size() > 2) {
                    const std::size_t lastLine = carried.rfind('\n', carried.size() - 2);
                    const std::size_t start = lastLine == std::string::npos ? 0 : lastLine + 1;
                    carried.resize(start + (carried.size() - start) / 2);
                    tearOneLog = false;
                }
                if (read(roots_[target] / relative) == carried) continue;
                write(roots_[target] / relative, carried);
                written_[target][relative.string()] = carried;
            }
        }
    }

    // What the service last wrote to this root's file, if it wrote it.
    const std::string* lastWrite(std::size_t root, const std::string& relative) const {
        const auto folder = written_.find(root);
        if (folder == written_.end()) return nullptr;
        const auto file = folder->second.find(relative);
        return file == folder->second.end() ? nullptr : &file->second;
    }

    static std::string read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }

private:
    // Files of the computer of this root: written there by it, not carried in by the service.
    std::vector<std::filesystem::path> ownFiles(std::size_t index) const {
        std::vector<std::filesystem::path> files;
        if (!std::filesystem::exists(roots_[index])) return files;
        for (const auto& item : std::filesystem::recursive_directory_iterator(roots_[index])) {
            if (!item.is_regular_file() || item.path().filename().string().starts_with(".")) continue;
            const auto relative = item.path().lexically_relative(roots_[index]);
            const auto carried = written_.find(index);
            if (carried != written_.end() && carried->second.contains(relative.string()) &&
                carried->second.at(relative.string()) == read(item.path())) {
                continue;
            }
            files.push_back(relative);
        }
        return files;
    }

    static void write(const std::filesystem::path& file, const std::string& bytes) {
        std::filesystem::create_directories(file.parent_path());
        const auto partial = file.parent_path() / (".syncing-" + file.filename().string());
        std::ofstream(partial, std::ios::binary) << bytes;
        std::filesystem::rename(partial, file);
    }

    std::vector<std::filesystem::path> roots_;
    std::mt19937 random_;
    std::map<std::size_t, std::map<std::string, std::string>> written_;
};

}  // namespace kelvo::testing
