/*
 * Takes an update from the feed to an installed build. check fetches the feed, feedArrived offers
 * the item found or downloads it quietly, and download saves and hashes the archive. stage fills
 * staged_ only after length and signature match; installNow or installAtQuit then consumes it.
 * finishCycle ends a session, directly or through abort, and clears sessionInProgress_. start has
 * to succeed first, since it sets the key that stage verifies with.
 */
#include "KelvoPlatform/Updates/FeedUpdater.hpp"

#include <memory>

#include <QCoreApplication>
#include <QFile>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>

#include "KelvoCore/Support/Clock.hpp"
#include "KelvoCore/Support/Digest.hpp"
#include "KelvoCore/Support/Json.hpp"
#include "KelvoFiles/PrivateFolders.hpp"
#include "KelvoPlatform/Updates/TransferWatch.hpp"
#include "KelvoPlatform/Updates/UpdateFeed.hpp"
#include "KelvoPlatform/Updates/UpdateSignature.hpp"

namespace kelvo {
namespace {

namespace fs = std::filesystem;

// Settings are stored under these names; after a rename, values saved earlier would no longer be
// found.
constexpr std::string_view automaticallyDownloadsKey = "updaterAutomaticallyDownloads";
constexpr std::string_view lastCheckKey = "updaterLastCheckTime";
// 1 MiB, used both as the piece size for hashing a file and as the limit of a reply's read buffer.
constexpr qint64 readBufferBytes = 1 << 20;

const QString badKey = QStringLiteral("更新公钥无效，无法检查更新。");
const QString notInstalled = QStringLiteral("这份 Kelvo 不是从安装文件夹运行的，不能自行更新。");
const QString unsafeAddress = QStringLiteral("更新地址不安全，已停止检查更新。");
const QString feedUnreachable = QStringLiteral("无法读取更新信息。");
const QString feedMalformed = QStringLiteral("更新信息的格式不正确。");
const QString downloadFailed = QStringLiteral("无法下载更新。");
const QString tooSlow = QStringLiteral("更新服务器响应太慢，已停止。");
const QString tooLarge = QStringLiteral("这次更新的文件过大，已拒绝下载。");
const QString wrongLength = QStringLiteral("下载的更新大小不对，已拒绝安装。");
const QString badSignature = QStringLiteral("更新的签名无效，已拒绝安装。");
const QString stagingFailed = QStringLiteral("无法保存下载的更新。");
const QString changedBeforeInstall = QStringLiteral("更新文件在安装前被改动，已拒绝安装。");

bool succeeded(const QNetworkReply& reply) {
    // NoError alone also covers other 2xx answers, such as 204 with no body.
    return reply.error() == QNetworkReply::NoError &&
           reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
}

// Copies nothing, so the bytes must outlive the view.
std::string_view view(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// The SHA-256 of a file of at most `limit` bytes, read a piece at a time; absent when it holds
// more or cannot be read.
std::optional<std::string> fileSha256(const fs::path& file, qint64 limit) {
    QFile input(QString::fromStdString(file.string()));
    if (!input.open(QIODevice::ReadOnly)) return std::nullopt;
    Sha256 digest;
    qint64 total = 0;
    for (;;) {
        const QByteArray piece = input.read(readBufferBytes);
        if (piece.isEmpty()) break;
        total += piece.size();
        // Stops reading a file that has grown, at most one piece past the limit.
        if (total > limit) return std::nullopt;
        digest.update(view(piece));
    }
    // An empty read means either the end or an error; without this check a file read halfway would
    // yield a hash of its first part.
    if (input.error() != QFileDevice::NoError) return std::nullopt;
    return digest.finishHex();
}

}  // namespace

FeedUpdater::FeedUpdater(Configuration configuration, UserDriver& driver, UpdaterDelegate& delegate, QObject* parent)
    : Updater(parent), configuration_(std::move(configuration)), driver_(driver), delegate_(delegate) {
    network_.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    // QTimer counts milliseconds, so 3600 seconds become 3600000. The timer starts running only in
    // start or the setter.
    scheduledChecks_.setInterval(configuration_.checkIntervalSeconds * 1000);
    connect(&scheduledChecks_, &QTimer::timeout, this, [this] { checkForUpdatesInBackground(); });
    if (UserDefaults* defaults = configuration_.defaults) {
        automaticallyDownloads_ = defaults->boolean(automaticallyDownloadsKey);
        // Asks first whether a time was saved, so that a missing one is not taken for a date.
        if (defaults->object(lastCheckKey)) lastCheck_ = Date::fromSecondsSince1970(defaults->number(lastCheckKey));
    }
}

// Each requirement is tested before any state changes, so a failed start can be tried again. A
// repeated call after success returns at once and does not connect aboutToQuit twice.
std::optional<QString> FeedUpdater::start() {
    if (started_) return std::nullopt;
    const std::optional<std::string> key = UpdateSignature::decodePublicKey(configuration_.publicKey.toStdString());
    if (!key) return badKey;
    if (!configuration_.installRoot.buildOf(configuration_.program)) return notInstalled;
    if (!allowsScheme(configuration_.feedURL) || configuration_.feedURL.host().isEmpty()) return unsafeAddress;
    publicKey_ = *key;
    started_ = true;
    if (QCoreApplication* application = QCoreApplication::instance()) {
        connect(application, &QCoreApplication::aboutToQuit, this, &FeedUpdater::installAtQuit);
    }
    if (automaticallyChecks_) scheduledChecks_.start();
    emit stateChanged();
    return std::nullopt;
}

void FeedUpdater::setAutomaticallyChecksForUpdates(bool on) {
    automaticallyChecks_ = on;
    // Before start only the wish is recorded; start reads it and sets the timer going.
    if (on && started_) {
        scheduledChecks_.start();
    } else {
        scheduledChecks_.stop();
    }
    emit stateChanged();
}

void FeedUpdater::setAutomaticallyDownloadsUpdates(bool on) {
    automaticallyDownloads_ = on;
    if (configuration_.defaults) configuration_.defaults->set(automaticallyDownloadsKey, on);
    emit stateChanged();
}

bool FeedUpdater::allowsScheme(const QUrl& url) const {
    return url.scheme() == QLatin1String("https") || (configuration_.allowsHttp && url.scheme() == QLatin1String("http"));
}

QNetworkReply* FeedUpdater::fetch(const QUrl& url) {
    QNetworkRequest request(url);
    // allowsScheme sees just the address asked for; this policy governs the redirects after it and
    // never lets https fall back to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = network_.get(request);
    TransferWatch::attach(*reply, configuration_.transferLimits);
    return reply;
}

void FeedUpdater::check(bool userInitiated) {
    if (!canCheckForUpdates()) return;
    sessionInProgress_ = true;
    userInitiated_ = userInitiated;
    emit stateChanged();
    QNetworkReply* reply = fetch(configuration_.feedURL);
    // Shared by both handlers, because the body has to live on after check returns.
    auto body = std::make_shared<QByteArray>();
    connect(reply, &QNetworkReply::readyRead, this, [reply, body] {
        body->append(reply->readAll());
        // abort makes the reply finish, so an oversized body still reaches feedArrived, whose own
        // size test ends the cycle.
        if (body->size() > UpdateFeed::maximumBytes) reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, body] {
        reply->deleteLater();
        body->append(reply->readAll());
        feedArrived(*reply, *body);
    });
}

void FeedUpdater::feedArrived(QNetworkReply& reply, const QByteArray& body) {
    // Recorded before the outcome is known, so a failed check counts as a check too.
    lastCheck_ = Clock::now();
    if (configuration_.defaults) configuration_.defaults->set(lastCheckKey, lastCheck_->timeIntervalSince1970());
    // Asked before the general test, which would report a transfer stopped for slowness as merely
    // unreachable.
    if (TransferWatch::ended(reply)) return finishCycle(tooSlow);
    if (!succeeded(reply) || body.size() > UpdateFeed::maximumBytes) return finishCycle(feedUnreachable);
    std::optional<UpdateItem> item;
    try {
        item = UpdateFeed::newest(UpdateFeed::parse(view(body), configuration_.feedURL), configuration_.runningBuild);
    } catch (const json::DecodingError&) {
        return finishCycle(feedMalformed);
    }
    if (!item) {
        if (userInitiated_) driver_.showUpdateNotFound();
        return finishCycle(std::nullopt);
    }
    // Judged by the announced length, before a byte of the archive is fetched.
    if (item->length > configuration_.maximumArchiveBytes) return finishCycle(tooLarge);
    // This build is already downloaded and verified, so it is offered for installing without a
    // second download.
    if (staged_ && staged_->item.build == item->build) {
        return offer(*item, UpdateState{UpdateState::Stage::installing, userInitiated_});
    }
    if (!userInitiated_ && automaticallyDownloads_) {
        // The callback runs after this function has returned, so it carries its own copy of the
        // item.
        return download(*item, false, [this, item = *item] {
            prepareForQuit(item);
            finishCycle(std::nullopt);
        });
    }
    offer(*item, UpdateState{UpdateState::Stage::notDownloaded, userInitiated_});
}

void FeedUpdater::offer(const UpdateItem& item, const UpdateState& state) {
    driver_.showUpdateFound(item, state, once([this, item, state](UpdateChoice choice) {
        delegate_.updaterUserMadeChoice(choice, item, state);
        switch (choice) {
        case UpdateChoice::install:
            if (state.stage == UpdateState::Stage::installing) return installNow();
            return download(item, true, [this, item] { showReadyToInstall(item); });
        case UpdateChoice::skip:
            // Skipping deletes an archive already staged, while dismissing keeps it for
            // feedArrived to find at the next check.
            if (state.stage == UpdateState::Stage::installing) dropStaged();
            return finishCycle(std::nullopt);
        case UpdateChoice::dismiss:
            return finishCycle(std::nullopt);
        }
    }));
}

void FeedUpdater::showReadyToInstall(const UpdateItem& item) {
    driver_.showReadyToInstall(item, once([this, item](UpdateChoice choice) {
        delegate_.updaterUserMadeChoice(choice, item, UpdateState{UpdateState::Stage::installing, userInitiated_});
        switch (choice) {
        case UpdateChoice::install:
            return installNow();
        case UpdateChoice::skip:
            dropStaged();
            return finishCycle(std::nullopt);
        case UpdateChoice::dismiss:
            // Unlike a dismissal in offer, this one arms the install at quit, so the finished
            // download is still used.
            prepareForQuit(item);
            return finishCycle(std::nullopt);
        }
    }));
}

void FeedUpdater::download(const UpdateItem& item, bool visible, std::function<void()> then) {
    if (!allowsScheme(item.archiveURL)) return abort(unsafeAddress);
    if (PrivateFolders::create(configuration_.stagingFolder)) return abort(stagingFailed);
    // Comes before the new file is opened: a staged archive of the same build has the same path,
    // and dropping it later would delete the new download.
    dropStaged();
    const fs::path archive = configuration_.stagingFolder / (item.build.toStdString() + ".tar.gz");
    auto file = std::make_shared<QFile>(QString::fromStdString(archive.string()));
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        return abort(stagingFailed);
    }
    // Shared by the readyRead and finished handlers, which outlive this call.
    auto received = std::make_shared<qint64>(0);
    auto writeFailed = std::make_shared<bool>(false);
    auto digest = std::make_shared<Sha256>();
    QNetworkReply* reply = fetch(item.archiveURL);
    // Bytes the file has not taken yet wait in the socket, not in memory.
    reply->setReadBufferSize(readBufferBytes);
    connect(reply, &QNetworkReply::readyRead, this, [reply, file, received, writeFailed, digest, length = item.length] {
        const QByteArray bytes = reply->readAll();
        *received += bytes.size();
        // More than the feed announced is wrong whatever follows; stop taking it.
        if (*received > length) return reply->abort();
        // Hashing as the bytes arrive saves a second pass over the file; the result is the hash
        // the signature is checked against.
        digest->update(view(bytes));
        if (file->write(bytes) != bytes.size()) {
            *writeFailed = true;
            // The flag tells this abort from a network failure, since both leave the reply
            // unsuccessful.
            reply->abort();
        }
    });
    if (visible) {
        driver_.showDownloadProgress(0, item.length);
        connect(reply, &QNetworkReply::downloadProgress, this,
                [this, length = item.length](qint64 done, qint64) { driver_.showDownloadProgress(done, length); });
    }
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, file, received, writeFailed, digest, item, archive, then = std::move(then)] {
                reply->deleteLater();
                // Buffered bytes may reach the disk only here, so a full disk can show up this
                // late.
                const bool flushed = file->flush();
                file->close();
                std::optional<QString> failure;
                // Own reasons come first: after an abort the reply is in error too, and testing it
                // earlier would hide a failed write or a wrong length behind a download error.
                if (*writeFailed || !flushed) failure = stagingFailed;
                else if (*received > item.length) failure = wrongLength;
                else if (TransferWatch::ended(*reply)) failure = tooSlow;
                else if (!succeeded(*reply)) failure = downloadFailed;
                else failure = stage(item, archive, *received, digest->finishHex());
                // Removes the partial or rejected file; staged_ was not set, so nothing refers to
                // it any more.
                if (failure) {
                    std::error_code ignored;
                    fs::remove(archive, ignored);
                    return abort(*failure);
                }
                then();
            });
}

std::optional<QString> FeedUpdater::stage(const UpdateItem& item, const fs::path& archive, qint64 received,
                                          const std::string& sha256) {
    // Catches a short file as well: 900 bytes of an announced 1000 can still come with status 200.
    if (received != item.length) return wrongLength;
    // The signature covers build, version, length and hash together, so one made for another build
    // does not fit this archive.
    const std::string signedMessage = UpdateSignature::signedMessage(
        item.build.toStdString(), item.version.toStdString(), static_cast<std::uint64_t>(item.length), sha256);
    if (!UpdateSignature::verify(publicKey_, signedMessage, view(item.signature))) return badSignature;
    // The hash is kept so that installStaged can compare the file again later.
    staged_ = Staged{item, archive, sha256};
    return std::nullopt;
}

void FeedUpdater::prepareForQuit(const UpdateItem& item) {
    installAtQuit_ = true;
    // The delegate may keep the callback longer than this object lives; the guarded pointer then
    // turns null and the call does nothing.
    QPointer<FeedUpdater> self(this);
    delegate_.updaterWillInstallUpdateOnQuit(item, [self] {
        if (self) self->installNow();
    });
}

void FeedUpdater::installNow() {
    if (!staged_) return;
    // Leads through the current link instead of the running build's folder, so what starts is
    // whatever the link points to after the install.
    const fs::path program = configuration_.installRoot.currentLink() / configuration_.program.filename();
    delegate_.updaterWillInstallUpdate(staged_->item);
    if (std::optional<QString> failure = installStaged()) return abort(*failure);
    // Detached, so the new process survives the end of this one.
    QProcess::startDetached(QString::fromStdString(program.string()), {});
    if (configuration_.quitApplication) configuration_.quitApplication();
}

void FeedUpdater::installAtQuit() {
    // After a successful installNow staged_ is empty, so the quit it asks for does not install a
    // second time.
    if (!installAtQuit_ || !staged_) return;
    if (std::optional<QString> failure = installStaged()) delegate_.updaterDidAbort(*failure);
}

std::optional<QString> FeedUpdater::installStaged() {
    const Staged staged = *staged_;
    // The file may have lain on disk for a long time since stage, so it is hashed again. An
    // unreadable or longer file gives no hash, which equals no string and so counts as changed.
    const bool unchanged = fileSha256(staged.archive, staged.item.length) == staged.sha256;
    std::optional<QString> failure =
        unchanged ? configuration_.installRoot.install(staged.archive, staged.item.build) : changedBeforeInstall;
    // Dropped whatever the outcome, so a failed install needs a new download before another try.
    dropStaged();
    return failure;
}

void FeedUpdater::dropStaged() {
    if (staged_) {
        // The file goes before the reset below, which discards its path; a failed removal is
        // ignored.
        std::error_code ignored;
        fs::remove(staged_->archive, ignored);
    }
    staged_.reset();
    // Otherwise an update staged later would install at quit without prepareForQuit having been
    // called for it.
    installAtQuit_ = false;
}

void FeedUpdater::abort(const QString& error) {
    delegate_.updaterDidAbort(error);
    finishCycle(error);
}

void FeedUpdater::finishCycle(const std::optional<QString>& error) {
    // installNow can fail after the cycle has ended, when the delegate uses the callback from
    // prepareForQuit; abort has then told the delegate, and no second finish is reported.
    if (!sessionInProgress_) return;
    // Cleared before the calls below, so a finishCycle reached from within them returns at once.
    sessionInProgress_ = false;
    driver_.dismissUpdateInstallation();
    // Errors of background checks stay off the screen; the delegate hears of them either way.
    if (error && userInitiated_) driver_.showUpdaterError(*error);
    delegate_.updaterDidFinishUpdateCycle(error);
    emit stateChanged();
}

// Wraps a handler so that only the first choice counts. Copies of the returned function share the
// flag, so a second answer through a copy is dropped too, as is an answer after the updater is
// gone.
UserDriver::ChoiceReply FeedUpdater::once(std::function<void(UpdateChoice)> handle) {
    auto taken = std::make_shared<bool>(false);
    QPointer<FeedUpdater> self(this);
    return [self, taken, handle = std::move(handle)](UpdateChoice choice) {
        if (*taken || !self) return;
        *taken = true;
        handle(choice);
    };
}

}  // namespace kelvo
