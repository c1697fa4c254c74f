#include "RemoteComputer.hpp"

#include <QCoreApplication>

#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Sync/EventSyncPayload.hpp"
#include "KelvoCore/Support/Clock.hpp"
#include "KelvoPlatform/FolderCloud/SignedInState.hpp"
#include "KelvoPlatform/FolderCloud/StoreMirror.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/KelvoSchemas.hpp"
#include "KelvoPlatform/ModelStore/ModelContainer.hpp"
#include "KelvoPlatform/QtScheduler.hpp"
#include "SavedDays.hpp"

namespace kelvo::benchmarks {
namespace {

constexpr int imageEvery = 10;
constexpr std::size_t imageBytes = 100'000;

// The mirror's timers and its background reads answer on this thread's event loop.
void ensureEventLoop() {
    static int argc = 1;
    static char name[] = "KelvoAppBenchmarks";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

// A day as this computer's editor saves it: its row, one revision of it and its image's attachment.
void insertDay(ModelContext& context, int number) {
    Event event(Clock::now());
    event.setName("另一台电脑的日子 " + std::to_string(number));
    event.setTargetDate(Date(800'000'000.0 + 86400.0 * number));
    event.setDateTimeZoneID("Asia/Shanghai");
    if (number % imageEvery == 0) {
        event.setIconImageData(std::string(imageBytes, static_cast<char>(number % 251)) + "remote " + std::to_string(number));
        event.setIconFile(EventSyncPayload::imageHash(*event.iconImageData()) + ".png");
    }
    insertSavedDay(context, event, "remote", true);
}

}  // namespace

RemoteComputer::RemoteComputer(const std::filesystem::path& folder, const std::filesystem::path& root,
                               CloudDatabase database, std::string account)
    : configuration_{root, folder / "config" / "kelvo-cloud"}, storeFile_(folder / "default.store"), database_(std::move(database)) {
    std::filesystem::create_directories(folder);
    SignedInState signedIn;
    signedIn.account = std::move(account);
    signedIn.status = CloudAccountStatus::available;
    if (signedIn.write(configuration_)) throw std::runtime_error("the other computer could not sign in");
}

RemoteComputer::Export RemoteComputer::addDaysAndExport(int count, std::chrono::seconds limit) {
    ensureEventLoop();
    ModelConfiguration storeConfiguration = ModelConfiguration::file(storeFile_);
    storeConfiguration.cloudDatabase = database_;
    ModelContainer container(KelvoSchemaV8(), KelvoMigrationPlan(), storeConfiguration);
    QtScheduler scheduler;
    // The mirror is there before the save, so the save queues the days as a running computer's does.
    StoreMirror mirror(container, configuration_, scheduler);
    ModelContext& context = container.mainContext();
    for (int index = 0; index < count; ++index) insertDay(context, ++added_);
    context.save();

    Export result;
    bool exported = false;
    QObject::connect(&mirror, &StoreMirror::eventChanged, [&](const CloudExchangeEvent& event) {
        if (!event.endDate || event.type == CloudExchangeEvent::Type::importChanges) return;
        if (!event.succeeded) {
            result.failure = "the other computer's exchange failed with code " + std::to_string(event.error ? event.error->code : -1);
        }
        if (event.type == CloudExchangeEvent::Type::exportChanges) exported = true;
        result.endedAt = std::chrono::steady_clock::now();
    });
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!exported && !result.failure) {
        if (std::chrono::steady_clock::now() > until) return {"the other computer did not export in time", {}};
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // Going offline again ends the import of the others' days it started on coming online: this
    // computer only writes.
    return result;
}

}  // namespace kelvo::benchmarks
