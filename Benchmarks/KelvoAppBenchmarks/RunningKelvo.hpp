#pragma once

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <QFile>

#include "AccountStoreFixture.hpp"
#include "KelvoPlatform/AppPaths.hpp"
#include "KelvoPlatform/BundleInfo.hpp"

// The real Kelvo program run in a home of its own, and what it writes into its trace.
namespace kelvo::benchmarks {

// The services benchmarks' account store: 10,000 days with three revisions each, every tenth with
// a 100 KB picture kept as an attachment, and the pictures' icon files beside it.
inline void copyAccountStoreWithThreeRevisions(const std::filesystem::path& file) {
    const AccountStore store(3, true);
    std::filesystem::copy_file(store.file, file);
    // The icon folder of a computer signed in to no account, which keeps its default store.
    const std::filesystem::path icons = file.parent_path() / "Kelvo" / "Icons";
    std::filesystem::create_directories(icons.parent_path());
    std::filesystem::copy(store.icons.directory(), icons);
}

// A home of its own whose default store `fillStore` writes, made once for every iteration.
// `variables` ("NAME=value") are added to the program's environment, in place of this one's.
class PreparedHome {
public:
    PreparedHome(int dayCount, const std::function<void(const std::filesystem::path&)>& fillStore,
                 std::vector<std::string> variables = {})
        : dayCount_(dayCount) {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelvo-start-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
        std::filesystem::create_directories(path_ / "runtime");
        std::filesystem::permissions(path_ / "runtime", std::filesystem::perms::owner_all);
        const std::string identity = BundleInfo::main().bundleIdentifier().value_or("com.kelvo.preview");
        const AppPaths paths(identity, configHome(), path_ / "data");
        std::filesystem::create_directories(paths.defaultStoreDirectory());
        fillStore(paths.defaultStoreFile());
        // On disk before the first start, as a user's files are: else that start's first flush
        // waits for the whole store's writing back.
        ::sync();
        variables_ = environment(std::move(variables));
        for (const std::string& variable : variables_) envp_.push_back(const_cast<char*>(variable.c_str()));
        envp_.push_back(nullptr);
    }
    ~PreparedHome() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    PreparedHome(const PreparedHome&) = delete;
    PreparedHome& operator=(const PreparedHome&) = delete;

    int dayCount() const { return dayCount_; }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path configHome() const { return path_ / "config"; }
    char* const* envp() const { return envp_.data(); }
    QString trace() const { return QString::fromStdString((path_ / "trace.log").string()); }

private:
    // The environment of the program: this one's, with the home's folders and the given variables.
    std::vector<std::string> environment(std::vector<std::string> added) const {
        added.push_back("HOME=" + path_.string());
        added.push_back("XDG_CONFIG_HOME=" + configHome().string());
        added.push_back("XDG_DATA_HOME=" + (path_ / "data").string());
        added.push_back("XDG_RUNTIME_DIR=" + (path_ / "runtime").string());
        added.push_back("QT_QPA_PLATFORM=offscreen");
        const auto replaced = [&added](std::string_view entry) {
            return std::any_of(added.begin(), added.end(), [entry](const std::string& variable) {
                const std::string_view name(variable.data(), variable.find('=') + 1);
                return entry.starts_with(name);
            });
        };
        std::vector<std::string> variables;
        for (char** variable = environ; *variable; ++variable) {
            if (!replaced(*variable)) variables.emplace_back(*variable);
        }
        variables.insert(variables.end(), added.begin(), added.end());
        return variables;
    }

    int dayCount_;
    std::filesystem::path path_;
    std::vector<std::string> variables_;
    std::vector<char*> envp_;
};

// The program started on a prepared home, its milestones traced, with `options` added; ended with
// SIGTERM, as a session ends it.
class RunningProgram {
public:
    explicit RunningProgram(const PreparedHome& home, std::vector<std::string> options = {}) : home_(home) {
        QFile::remove(home.trace());
        std::vector<std::string> arguments{KELVO_PROGRAM, "--trace", home.trace().toStdString()};
        arguments.insert(arguments.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        started_ = std::chrono::steady_clock::now();
        if (::posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), home.envp()) != 0) pid_ = 0;
    }
    ~RunningProgram() {
        if (pid_ == 0) return;
        int status = 0;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, &status, 0);
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool started() const { return pid_ != 0; }
    bool ended() const {
        int status = 0;
        return ::waitpid(pid_, &status, WNOHANG) != 0;
    }

    // The wall time from the start to the trace line ending in `mark`; none when the program ended
    // or a minute passed first.
    std::optional<double> secondsTo(std::string_view mark) const {
        while (!inProcess(mark)) {
            if (ended() || elapsed() > 60.0) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return elapsed();
    }
    // The milliseconds since start the program wrote with `mark`.
    std::optional<long> inProcess(std::string_view mark) const {
        const QByteArray ending = " " + QByteArray(mark.data(), static_cast<qsizetype>(mark.size()));
        for (const QByteArray& line : traceLines()) {
            if (line.endsWith(ending)) return line.left(line.indexOf(' ')).toLong();
        }
        return std::nullopt;
    }
    // Whether the program listed every prepared day, so the run measured the full store.
    bool listedEveryDay() const {
        const QByteArray listed = " listed " + QByteArray::number(home_.dayCount());
        const QList<QByteArray> lines = traceLines();
        return std::any_of(lines.begin(), lines.end(), [&](const QByteArray& line) { return line.endsWith(listed); });
    }
    // A "Vm…:" figure of /proc/<pid>/status, in kB.
    long memoryKilobytes(std::string_view field) const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':')
                return std::stol(line.substr(field.size() + 1));
        }
        return 0;
    }
    // The trace's lines ("<ms since start> <milestone>"), the last one possibly still unfinished.
    QList<QByteArray> traceLines() const {
        QFile file(home_.trace());
        return file.open(QIODevice::ReadOnly) ? file.readAll().split('\n') : QList<QByteArray>{};
    }

private:
    double elapsed() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count(); }

    const PreparedHome& home_;
    pid_t pid_ = 0;
    std::chrono::steady_clock::time_point started_;
};

}  // namespace kelvo::benchmarks
