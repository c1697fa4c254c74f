#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include <sys/stat.h>

namespace kelvo::testing {

// Stands in for a file-sync service between the roots of several computers. Each round it finds
// what a computer wrote or removed in its own root and carries that to the other roots the way such
// services do: in random order, some rounds late, a replaced file deleted in one round and its new
// copy renamed in at the next, conflict copies and half-copied temporary files left beside, a log
// whose middle reads as zeros until the whole copy comes. It remembers what it wrote where, so a
// test can tell its writes from the computers' own.
class SyncServiceStandIn {
public:
    // What may happen in one round, each by its chance; the defaults carry faithfully and at once.
    struct Faults {
        double chance = 1;             // a changed file is taken up for another root this round
        int maxDelay = 0;              // rounds a copy taken up may travel before it lands
        double replaceByDeleting = 0;  // a replaced file is gone until the next round
        double zeroRegion = 0;         // a log lands with a line in its middle zero-filled
        double conflictCopy = 0;       // a replaced file gets a conflict copy beside it, in every root
        double temporary = 0;          // a half-copied temporary file is left beside a landed one
        bool tearOneLog = false;       // one log lands with its last line cut in the middle
    };
    // What a conflict copy or a left temporary file holds, from the file's path and its true bytes;
    // without one, the copy holds the file's former bytes and the temporary half of the new ones.
    using Forgery = std::function<std::string(const std::filesystem::path& relative, const std::string& bytes)>;

    SyncServiceStandIn(std::vector<std::filesystem::path> roots, unsigned seed, Forgery forge = {})
        : roots_(std::move(roots)), random_(seed), forge_(std::move(forge)) {}

    // Copies each changed file to each other root with the given chance; one log may arrive with
    // its last line cut in the middle when `tearOneLog` is set.
    void carry(double chance, bool tearOneLog = false) { carry(Faults{.chance = chance, .tearOneLog = tearOneLog}); }

    // One round: takes up what the computers changed or removed, then lands the copies that are due.
    // Gives the number of files it wrote or removed in the roots.
    std::size_t carry(const Faults& faults) {
        ++round_;
        takeUpChanges(faults);
        takeUpRemovals(faults);
        std::shuffle(travelling_.begin(), travelling_.end(), random_);
        std::size_t moved = 0;
        std::vector<Copy> later;
        for (Copy& copy : travelling_) {
            if (copy.due > round_) {
                later.push_back(std::move(copy));
                continue;
            }
            ++moved;
            if (!land(copy, faults)) later.push_back(std::move(copy));
        }
        travelling_ = std::move(later);
        return moved;
    }

    // Carries faithfully until every root holds each computer's files as they stand now; gives the
    // number of files written or removed.
    std::size_t settle() {
        std::size_t moved = 0;
        for (int round = 0; round < 20; ++round) {
            const std::size_t landed = carry(Faults{});
            if (landed == 0 && travelling_.empty()) return moved;
            moved += landed;
        }
        throw std::runtime_error("the sync service stand-in did not settle");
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
    // A file on its way to a root; without bytes, its removal.
    struct Copy {
        std::size_t target;
        std::filesystem::path relative;
        std::optional<std::string> bytes;
        int due;
        // Deleted already; the new copy waits beside under the service's temporary name.
        bool renaming = false;
    };

    bool happens(double chance) { return std::uniform_real_distribution<double>(0, 1)(random_) < chance; }

    bool travels(std::size_t target, const std::filesystem::path& relative) const {
        return std::any_of(travelling_.begin(), travelling_.end(),
                           [&](const Copy& copy) { return copy.target == target && copy.relative == relative; });
    }

    void takeUpChanges(const Faults& faults) {
        std::vector<std::pair<std::size_t, std::filesystem::path>> files;
        for (std::size_t index = 0; index < roots_.size(); ++index) {
            for (const auto& relative : ownFiles(index)) files.emplace_back(index, relative);
        }
        std::shuffle(files.begin(), files.end(), random_);
        bool tear = faults.tearOneLog;
        for (const auto& [source, relative] : files) {
            origins_[relative] = source;
            const std::string bytes = readKnown(roots_[source] / relative);
            for (std::size_t target = 0; target < roots_.size(); ++target) {
                if (target == source || travels(target, relative) || !happens(faults.chance)) continue;
                const std::filesystem::path file = roots_[target] / relative;
                if (std::filesystem::exists(file) && readKnown(file) == bytes) continue;
                std::string carried = bytes;
                if (isLog(relative) && tear && tearLastLine(carried)) tear = false;
                if (isLog(relative) && happens(faults.zeroRegion)) zeroMiddleLine(carried);
                const int delay = std::uniform_int_distribution<int>(0, std::max(0, faults.maxDelay))(random_);
                travelling_.push_back({target, relative, std::move(carried), round_ + delay});
            }
        }
    }

    // A file a computer removed from its own root goes from the others where the service left it.
    void takeUpRemovals(const Faults& faults) {
        for (auto origin = origins_.begin(); origin != origins_.end();) {
            const auto& [relative, source] = *origin;
            if (std::filesystem::exists(roots_[source] / relative) || travels(source, relative)) {
                ++origin;
                continue;
            }
            bool left = false;
            for (std::size_t target = 0; target < roots_.size(); ++target) {
                const std::string* carried = lastWrite(target, relative.string());
                const std::filesystem::path file = roots_[target] / relative;
                if (target == source || !carried || !std::filesystem::exists(file) || readKnown(file) != *carried) continue;
                left = true;
                if (travels(target, relative) || !happens(faults.chance)) continue;
                const int delay = std::uniform_int_distribution<int>(0, std::max(0, faults.maxDelay))(random_);
                travelling_.push_back({target, relative, std::nullopt, round_ + delay});
            }
            origin = left ? std::next(origin) : origins_.erase(origin);
        }
    }

    // Lands a copy; false when it waits for the next round, deleted and not renamed in yet.
    bool land(Copy& copy, const Faults& faults) {
        const std::filesystem::path file = roots_[copy.target] / copy.relative;
        const std::filesystem::path renamed = file.parent_path() / (".syncthing." + file.filename().string() + ".tmp");
        if (!copy.bytes) {
            std::filesystem::remove(file);
            written_[copy.target].erase(copy.relative.string());
            return true;
        }
        if (copy.renaming) {
            std::filesystem::rename(renamed, file);
            written_[copy.target][copy.relative.string()] = *copy.bytes;
            return true;
        }
        const bool replaces = std::filesystem::exists(file);
        if (replaces && happens(faults.conflictCopy)) {
            const std::string former = read(file);
            const std::string conflict = conflictName(copy.relative);
            for (std::size_t root = 0; root < roots_.size(); ++root) {
                leave(root, conflict, forge_ ? forge_(copy.relative, *copy.bytes) : former);
            }
        }
        if (happens(faults.temporary)) {
            const std::string name = (happens(0.5) ? "~syncthing~" : ".syncthing.") + copy.relative.filename().string() + ".tmp";
            leave(copy.target, copy.relative.parent_path() / name,
                  forge_ ? forge_(copy.relative, *copy.bytes) : copy.bytes->substr(0, copy.bytes->size() / 2));
        }
        if (replaces && happens(faults.replaceByDeleting)) {
            std::filesystem::remove(file);
            write(renamed, *copy.bytes);
            copy.renaming = true;
            copy.due = round_ + 1;
            return false;
        }
        write(file, *copy.bytes);
        written_[copy.target][copy.relative.string()] = *copy.bytes;
        return true;
    }

    // A file of the service's own in a root, never carried: a conflict copy or a temporary file.
    void leave(std::size_t root, const std::filesystem::path& relative, const std::string& bytes) {
        write(roots_[root] / relative, bytes);
        written_[root][relative.string()] = bytes;
    }

    // Syncthing's and Nextcloud's names for the copy of the side that lost.
    std::filesystem::path conflictName(const std::filesystem::path& relative) {
        const std::string stem = relative.stem().string();
        const std::string extension = relative.extension().string();
        char time[16];
        std::snprintf(time, sizeof time, "%06d", 101010 + round_ % 5000);
        const std::string name = happens(0.5) ? stem + ".sync-conflict-20261216-" + time + "-KELVOSY" + extension
                                              : stem + " (conflicted copy 2026-12-16 " + time + ")" + extension;
        return relative.parent_path() / name;
    }

    static bool isLog(const std::filesystem::path& relative) { return relative.extension() == ".log"; }

    static bool tearLastLine(std::string& log) {
        if (log.size() <= 2) return false;
        const std::size_t lastLine = log.rfind('\n', log.size() - 2);
        const std::size_t start = lastLine == std::string::npos ? 0 : lastLine + 1;
        log.resize(start + (log.size() - start) / 2);
        return true;
    }

    // Zeros one line that has whole lines before and after it, as a share may show a region it has
    // not filled in yet.
    void zeroMiddleLine(std::string& log) {
        std::vector<std::size_t> starts{0};
        for (std::size_t index = 0; index + 1 < log.size(); ++index) {
            if (log[index] == '\n') starts.push_back(index + 1);
        }
        if (starts.size() < 3) return;
        const std::size_t line = std::uniform_int_distribution<std::size_t>(1, starts.size() - 2)(random_);
        std::fill(log.begin() + starts[line], log.begin() + starts[line + 1] - 1, '\0');
    }

    // Files of the computer of this root: written there by it, not by the service.
    std::vector<std::filesystem::path> ownFiles(std::size_t index) {
        std::vector<std::filesystem::path> files;
        if (!std::filesystem::exists(roots_[index])) return files;
        for (const auto& item : std::filesystem::recursive_directory_iterator(roots_[index])) {
            if (!item.is_regular_file() || item.path().filename().string().starts_with(".")) continue;
            const auto relative = item.path().lexically_relative(roots_[index]);
            const std::string* carried = lastWrite(index, relative.string());
            if (carried && *carried == readKnown(item.path())) continue;
            files.push_back(relative);
        }
        return files;
    }

    // A file's bytes, read again only when its inode, size or time changed: the roots hold megabytes
    // of logs that mostly stay as they are from one round to the next.
    const std::string& readKnown(const std::filesystem::path& file) {
        struct stat status {};
        ::stat(file.c_str(), &status);
        const auto signature = std::make_tuple(status.st_ino, status.st_size, status.st_mtim.tv_sec, status.st_mtim.tv_nsec);
        auto& known = known_[file];
        if (known.first != signature) known = {signature, read(file)};
        return known.second;
    }

    static void write(const std::filesystem::path& file, const std::string& bytes) {
        std::filesystem::create_directories(file.parent_path());
        const auto partial = file.parent_path() / (".syncing-" + file.filename().string());
        std::ofstream(partial, std::ios::binary) << bytes;
        std::filesystem::rename(partial, file);
    }

    std::vector<std::filesystem::path> roots_;
    std::mt19937 random_;
    Forgery forge_;
    int round_ = 0;
    std::vector<Copy> travelling_;
    // Per file a computer wrote, the root it wrote it in.
    std::map<std::filesystem::path, std::size_t> origins_;
    std::map<std::size_t, std::map<std::string, std::string>> written_;
    std::map<std::filesystem::path, std::pair<std::tuple<ino_t, off_t, time_t, long>, std::string>> known_;
};

}  // namespace kelvo::testing
