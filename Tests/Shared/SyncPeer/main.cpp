// kelvo-sync-peer: a headless computer for folder-cloud tests. Reads one JSON command per line on
// stdin and writes one JSON line per answer on stdout. It runs only inside the temporary folder: its
// HOME, XDG folders and cloud root must all lie there, so a test can never touch a user's data.

#include <cstdlib>
#include <functional>
#include <memory>
#include <iostream>
#include <string>
#include <thread>

#include <QCoreApplication>
#include <QFile>

#include "KelvoFiles/HomeFolders.hpp"
#include "KelvoFiles/PrivateFolders.hpp"
#include "KelvoPlatform/AppPaths.hpp"
#include "KelvoPlatform/BundleInfo.hpp"
#include "GuardedSyncPeer.hpp"
#include "SyncPeer.hpp"

namespace {

bool liesInTemporaryFolder(const char* variable) {
    const char* value = std::getenv(variable);
    if (!value || !*value) return false;
    std::error_code error;
    const auto temporary = std::filesystem::weakly_canonical(std::filesystem::temp_directory_path(), error);
    const auto path = std::filesystem::weakly_canonical(value, error);
    if (error) return false;
    const auto relative = path.lexically_relative(temporary);
    return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

kelvo::BundleInfo releaseInfo() {
    QFile file(QStringLiteral(":/kelvo/bundle/release/Info.json"));
    if (!file.open(QIODevice::ReadOnly)) return kelvo::BundleInfo::fromJson("{}");
    const QByteArray bytes = file.readAll();
    return kelvo::BundleInfo::fromJson(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

void writeLine(const kelvo::json::Value& value) {
    std::cout << kelvo::json::writeCompact(value) << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "KELVO_CLOUD_ROOT"}) {
        if (!liesInTemporaryFolder(variable)) {
            std::cerr << "kelvo-sync-peer: " << variable << " must lie in the temporary folder\n";
            return 2;
        }
    }
    QCoreApplication application(argc, argv);

    // The release application's identity, as a user's computer runs it, whatever the test run says.
    constexpr bool isPreview = false;
    const kelvo::BundleInfo info = releaseInfo();
    const kelvo::AppPaths paths(isPreview ? kelvo::BundleInfo::previewBundleIdentifier : kelvo::BundleInfo::releaseBundleIdentifier,
                                kelvo::HomeFolders::configHome(), kelvo::HomeFolders::dataHome());
    if (kelvo::PrivateFolders::create(paths.defaultStoreDirectory())) return 1;
    const kelvo::CloudDatabase database{info.string("KelvoICloudContainer").value_or(""),
                                        info.string("KelvoICloudEnvironment").value_or("")};

    // With --guarded the peer runs the account guard and the store owner as the application does;
    // otherwise it keeps its store at the default store file, always mirrored.
    const bool guarded = argc > 1 && std::string(argv[1]) == "--guarded";
    std::unique_ptr<kelvo::SyncPeer> plainPeer;
    std::unique_ptr<kelvo::GuardedSyncPeer> guardedPeer;
    std::function<void(const kelvo::json::Value&, std::function<void(kelvo::json::Value)>)> handle;
    if (guarded) {
        guardedPeer = std::make_unique<kelvo::GuardedSyncPeer>(paths, info);
        handle = [&guardedPeer](const auto& command, auto answer) { guardedPeer->handle(command, std::move(answer)); };
    } else {
        plainPeer = std::make_unique<kelvo::SyncPeer>(paths.defaultStoreFile(), database);
        handle = [&plainPeer](const auto& command, auto answer) { plainPeer->handle(command, std::move(answer)); };
    }
    std::thread reader([&application, &handle] {
        std::string line;
        while (std::getline(std::cin, line)) {
            QMetaObject::invokeMethod(&application, [&handle, &application, line] {
                kelvo::json::Value command;
                try {
                    command = kelvo::json::parse(line);
                } catch (const std::exception&) {
                    return writeLine({{"error", "not JSON"}});
                }
                if (command.value("cmd", "") == "quit") {
                    writeLine({{"ok", true}});
                    return application.quit();
                }
                try {
                    handle(command, writeLine);
                } catch (const std::exception& error) {
                    writeLine({{"error", error.what()}});
                }
            }, Qt::QueuedConnection);
        }
        QMetaObject::invokeMethod(&application, [&application] { application.quit(); }, Qt::QueuedConnection);
    });
    reader.detach();
    const int status = application.exec();
    // The guarded peer's store is closed whole, so its file can be copied by the next launch.
    if (guardedPeer) guardedPeer->close();
    std::_Exit(status);
}
