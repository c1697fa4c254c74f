/*
 * Drives the sync programs as child processes, so that a test can play several computers sharing
 * one cloud root. After start(), each command goes to the peer as one line of compact JSON on its
 * standard input, and send() blocks until one line of answer is back, which keeps commands and
 * answers in step. stop() asks the peer to quit, while kill() ends it without warning. The free
 * functions at the end pick entries from the list that notices() returns.
 */
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>

#include <QProcess>
#include <QProcessEnvironment>

#include "KelvoCore/Support/Json.hpp"

namespace kelvo::testing {

// One computer of a folder-cloud test: its own HOME below `home`, the cloud root it shares, and
// kelvo-sync-peer running as a separate process.
class CloudComputer {
public:
    CloudComputer(std::filesystem::path home, std::filesystem::path root) : home_(std::move(home)), root_(std::move(root)) {
        std::filesystem::create_directories(home_);
    }
    // Uses kill() and not stop(), because stop() needs an answer and throws when a stuck or dead
    // peer gives none.
    ~CloudComputer() { kill(); }
    CloudComputer(const CloudComputer&) = delete;
    CloudComputer& operator=(const CloudComputer&) = delete;

    // Starts from the test's own environment, so PATH and the like remain. The XDG folders are set
    // besides HOME because inherited values would take precedence over it and lead out of this
    // computer's home.
    QProcessEnvironment environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", QString::fromStdString(home_.string()));
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString((home_ / ".config").string()));
        environment.insert("XDG_DATA_HOME", QString::fromStdString((home_ / ".local/share").string()));
        environment.insert("KELVO_CLOUD_ROOT", QString::fromStdString(root_.string()));
        return environment;
    }

    // Runs kelvo-cloud for this computer; gives its exit status.
    int cloud(const QStringList& arguments) const {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(KELVO_CLOUD_COMMAND, arguments);
        // A command that cannot be started ends here too, as waitForFinished then also returns
        // false.
        if (!process.waitForFinished(30'000)) throw std::runtime_error("kelvo-cloud did not finish");
        return process.exitCode();
    }

    void start(const QStringList& arguments = {}) {
        process_ = std::make_unique<QProcess>();
        process_->setProcessEnvironment(environment());
        // Error output goes straight to the test's own, so standard output carries nothing but the
        // peer's answers.
        process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_->start(KELVO_SYNC_PEER, arguments);
        if (!process_->waitForStarted(30'000)) throw std::runtime_error("kelvo-sync-peer did not start");
    }

    json::Value send(const json::Value& command) {
        process_->write((json::writeCompact(command) + "\n").c_str());
        process_->waitForBytesWritten(30'000);
        // The answer may already be buffered, so this is asked before waiting. The limit of 120
        // seconds applies to each wait for more output, not to the whole answer; a peer that exits
        // also ends the wait.
        while (!process_->canReadLine()) {
            if (!process_->waitForReadyRead(120'000)) throw std::runtime_error("kelvo-sync-peer gave no answer");
        }
        return json::parse(process_->readLine().toStdString());
    }
    // For a command whose answer is not awaited. If the peer does answer, that line stays buffered
    // and the next send() takes it for its own.
    void sendWithoutAnswer(const json::Value& command) {
        process_->write((json::writeCompact(command) + "\n").c_str());
        process_->waitForBytesWritten(30'000);
    }

    // Runs watches and polls of the peer for a while, then gives the notices it collected.
    json::Value notices(int waitMs = 0) {
        if (waitMs > 0) send({{"cmd", "wait"}, {"ms", waitMs}});
        // Runs even when waitMs is 0; with waitMs 200 the peer is given 250 ms in all.
        send({{"cmd", "wait"}, {"ms", 50}});
        return send({{"cmd", "notices"}})["notices"];
    }

    // The import is sent only after the export has been answered.
    void exchange() {
        send({{"cmd", "export"}});
        send({{"cmd", "import"}});
    }

    void stop() {
        if (!process_) return;
        send({{"cmd", "quit"}});
        process_->waitForFinished(30'000);
        process_.reset();
    }
    // SIGKILL cannot be caught, so the peer gets no chance to finish or tidy up. Waiting
    // afterwards makes sure it is gone before a test starts it again on the same home.
    void kill() {
        if (!process_) return;
        ::kill(static_cast<pid_t>(process_->processId()), SIGKILL);
        process_->waitForFinished(30'000);
        process_.reset();
    }

    // Whether the peer ended by itself within `ms`, with status 0.
    bool exitsCleanlyWithin(int ms) {
        // On a timeout the process is kept, so stop() or kill() can still end it. Without a
        // started peer the result is false.
        if (!process_ || !process_->waitForFinished(ms)) return false;
        const bool clean = process_->exitStatus() == QProcess::NormalExit && process_->exitCode() == 0;
        process_.reset();
        return clean;
    }

    const std::filesystem::path& home() const { return home_; }
    std::filesystem::path configFolder() const { return home_ / ".config/kelvo-cloud"; }
    // The device id the peer keeps (made when it first starts).
    std::string deviceID() const {
        // A missing file gives an empty string, not an exception.
        std::ifstream file(configFolder() / "device-id");
        std::string id;
        std::getline(file, id);
        return id;
    }

private:
    std::filesystem::path home_;
    std::filesystem::path root_;
    std::unique_ptr<QProcess> process_;
};

// The exchange notices of one type that have ended.
inline std::vector<json::Value> endedExchanges(const json::Value& notices, const std::string& type) {
    std::vector<json::Value> ended;
    for (const auto& notice : notices) {
        // The defaults make a notice that lacks one of these keys count as no match.
        if (notice.value("notice", "") == "exchange" && notice.value("type", "") == type && notice.value("ended", false)) {
            ended.push_back(notice);
        }
    }
    return ended;
}

inline std::vector<json::Value> noticesOf(const json::Value& notices, const std::string& kind) {
    std::vector<json::Value> found;
    for (const auto& notice : notices) {
        if (notice.value("notice", "") == kind) found.push_back(notice);
    }
    return found;
}

}  // namespace kelvo::testing
