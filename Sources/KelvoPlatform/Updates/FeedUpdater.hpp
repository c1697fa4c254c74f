#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <QNetworkAccessManager>
#include <QTimer>
#include <QUrl>

#include "KelvoPlatform/UserDefaults.hpp"
#include "KelvoPlatform/Updates/InstallRoot.hpp"
#include "KelvoPlatform/Updates/TransferWatch.hpp"
#include "KelvoPlatform/Updates/Updater.hpp"
#include "KelvoPlatform/Updates/UpdaterDelegate.hpp"
#include "KelvoPlatform/Updates/UserDriver.hpp"

class QNetworkReply;

namespace kelvo {

// The updater on a signed JSON feed. A newer build's archive is streamed into a private staging
// folder and kept only when its length and the Ed25519 signature over its build, version, length
// and SHA-256 hold; it is unpacked into the install root and `current` switched to it either at
// once (then the new build starts and the application quits) or when the application quits, after
// the staged bytes are checked again.
class FeedUpdater : public Updater {
    Q_OBJECT

public:
    struct Configuration {
        QUrl feedURL;
        // Base64 of the 32-byte Ed25519 key.
        QString publicKey;
        // The running CFBundleVersion; only higher builds are offered.
        QString runningBuild;
        // http besides https, for the feed and the archives.
        bool allowsHttp = false;
        InstallRoot installRoot{{}};
        // This process's program; it must lie in versions/<build>/ of the install root.
        std::filesystem::path program;
        // Made private (0700) when the first archive arrives.
        std::filesystem::path stagingFolder;
        // Ends the run after an immediate install has started the new build.
        std::function<void()> quitApplication;
        // Keeps the automatic-download flag and the last-check time across runs; none in tests.
        UserDefaults* defaults = nullptr;
        int checkIntervalSeconds = 24 * 60 * 60;
        // Our own bound on an archive, whatever a feed announces.
        qint64 maximumArchiveBytes = qint64(256) << 20;
        TransferLimits transferLimits;
    };

    FeedUpdater(Configuration configuration, UserDriver& driver, UpdaterDelegate& delegate, QObject* parent = nullptr);

    std::optional<QString> start() override;
    void checkForUpdatesInBackground() override { check(false); }
    void checkForUpdates() override { check(true); }

    bool canCheckForUpdates() const override { return started_ && !sessionInProgress_; }
    bool automaticallyChecksForUpdates() const override { return automaticallyChecks_; }
    void setAutomaticallyChecksForUpdates(bool on) override;
    bool automaticallyDownloadsUpdates() const override { return automaticallyDownloads_; }
    void setAutomaticallyDownloadsUpdates(bool on) override;
    std::optional<Date> lastUpdateCheckDate() const override { return lastCheck_; }
    bool sessionInProgress() const override { return sessionInProgress_; }

    // Installs the update left for the quit; connected to the application's aboutToQuit by start().
    void installAtQuit();

private:
    struct Staged {
        UpdateItem item;
        std::filesystem::path archive;
        std::string sha256;
    };

    void check(bool userInitiated);
    void feedArrived(QNetworkReply& reply, const QByteArray& body);
    void offer(const UpdateItem& item, const UpdateState& state);
    void showReadyToInstall(const UpdateItem& item);
    void download(const UpdateItem& item, bool visible, std::function<void()> then);
    std::optional<QString> stage(const UpdateItem& item, const std::filesystem::path& archive, qint64 received,
                                 const std::string& sha256);
    void prepareForQuit(const UpdateItem& item);
    void installNow();
    std::optional<QString> installStaged();
    void dropStaged();
    void abort(const QString& error);
    void finishCycle(const std::optional<QString>& error);
    UserDriver::ChoiceReply once(std::function<void(UpdateChoice)> handle);
    bool allowsScheme(const QUrl& url) const;
    QNetworkReply* fetch(const QUrl& url);

    Configuration configuration_;
    UserDriver& driver_;
    UpdaterDelegate& delegate_;
    QNetworkAccessManager network_;
    QTimer scheduledChecks_;
    std::string publicKey_;
    bool started_ = false;
    bool sessionInProgress_ = false;
    bool userInitiated_ = false;
    bool automaticallyChecks_ = false;
    bool automaticallyDownloads_ = false;
    std::optional<Date> lastCheck_;
    std::optional<Staged> staged_;
    bool installAtQuit_ = false;
};

}  // namespace kelvo
