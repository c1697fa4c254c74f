// The move of a closed legacy store into an account copy (SyncArchive::migrateClosedLegacyStore).

#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include "Kelvo/Services/Account/SyncArchive.hpp"
#include "Kelvo/Services/Account/SyncArchiveRestorer.hpp"
#include "Kelvo/Services/Account/SyncArchiveRows.hpp"
#include "Kelvo/Services/Store/StoreMaintenance.hpp"
#include "KelvoCore/Model/EventValidationError.hpp"
#include "KelvoFiles/DurableFile.hpp"
#include "KelvoFiles/ExclusiveRename.hpp"
#include "KelvoFiles/FileDescriptor.hpp"
#include "KelvoFiles/PrivateFolders.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRevisionEntity.hpp"
#include "KelvoPlatform/ModelStore/KelvoSchemas.hpp"
#include "KelvoPlatform/ModelStore/ModelContainer.hpp"
#include "KelvoPlatform/ModelStore/StoreFileSnapshot.hpp"

namespace kelvo {
namespace fs = std::filesystem;
namespace {

// Inserted rows stay in memory until saved; the staging store is thrown away on any failure, so
// saving on the way changes nothing but the memory the move needs.
constexpr std::size_t unsavedLimit = 16 << 20;

void createFolder(const fs::path& folder) {
    if (const std::error_code error = PrivateFolders::create(folder)) {
        throw fs::filesystem_error("cannot create the folder", folder, error);
    }
}

void check(std::error_code error, const char* what, const fs::path& path) {
    if (error) throw fs::filesystem_error(what, path, error);
}

constexpr std::string_view stagingPrefix = ".migrating-";

// A move holds its staging folder locked while it runs; the kernel drops the lock of a killed one.
FileDescriptor openFolder(const fs::path& folder) {
    return FileDescriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

bool lockWithoutWaiting(const FileDescriptor& folder) {
    int locked = -1;
    if (folder.isOpen()) {
        do locked = ::flock(folder.get(), LOCK_EX | LOCK_NB);
        while (locked != 0 && errno == EINTR);
    }
    return locked == 0;
}

// Another process's clean-up may take a new staging folder before its lock; the move stops then.
void requireHeld(const FileDescriptor& folder, const fs::path& staging) {
    struct stat status {};
    if (lockWithoutWaiting(folder) && ::fstat(folder.get(), &status) == 0 && status.st_nlink > 0) return;
    throw fs::filesystem_error("cannot hold the staging folder", staging,
                               std::make_error_code(std::errc::resource_unavailable_try_again));
}

// Staging folders of moves killed midway, each a copy of the legacy store and a half-built one.
// Never the only copy of anything: the legacy store is only read, and a finished move's staging
// folder is the store folder by then. One that another process holds locked is a move running.
void removeKilledMoves(const fs::path& accountFolder) {
    std::vector<fs::path> staged;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(accountFolder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(stagingPrefix) && UUID::parse(std::string_view(name).substr(stagingPrefix.size()))) {
            staged.push_back(entry.path());
        }
    }
    for (const fs::path& folder : staged) {
        const FileDescriptor held = openFolder(folder);
        if (!lockWithoutWaiting(held)) continue;
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
}

// Builds the new store from the legacy copy, row by row, with the restore's rules; then compares
// the counts. Both containers are closed when it returns.
void copyRows(const fs::path& legacyCopy, const fs::path& newStore, const SyncArchive::Environment& environment) {
    ModelContainer legacy(KelvoSchemaV8(), KelvoMigrationPlan(), ModelConfiguration::file(legacyCopy, true));
    ModelContext& source = legacy.mainContext();
    source.save();
    const SyncArchive header = SyncArchiveRows::header(environment);

    ModelContainer target(KelvoSchemaV8(), KelvoMigrationPlan(), ModelConfiguration::file(newStore));
    ModelContext& context = target.mainContext();
    SyncArchiveRestorer restorer(context, header.version, header.customThemes);
    const auto saveWhenLarge = [&restorer] {
        if (restorer.unsavedBytes() > unsavedLimit) restorer.save();
    };
    SyncArchiveRows::events(source, environment.systemTimeZone, [&](SyncArchive::EventRow&& row) {
        restorer.event(row);
        saveWhenLarge();
    });
    SyncArchiveRows::revisions(source, [&](SyncArchive::RevisionRow&& row) {
        restorer.revision(row);
        saveWhenLarge();
    });
    SyncArchiveRows::attachments(source, [&](SyncArchive::AttachmentRow&& row) {
        restorer.attachment(row);
        saveWhenLarge();
    });
    restorer.save();
    if (context.fetchCount(EventEntity::all()) != restorer.eventCount() ||
        context.fetchCount(EventRevisionEntity::all()) != restorer.revisionCount()) {
        throw EventValidationError("副本迁移校验失败，原库保持不变");
    }
}

}  // namespace

void SyncArchive::migrateClosedLegacyStore(const fs::path& from, const fs::path& to, const Environment& environment) {
    const fs::path storeFolder = to.parent_path();
    const fs::path accountFolder = storeFolder.parent_path();
    createFolder(accountFolder);
    removeKilledMoves(accountFolder);
    const fs::path staging = accountFolder / (std::string(stagingPrefix) + UUID::random().uuidString());
    createFolder(staging);
    const FileDescriptor held = openFolder(staging);
    requireHeld(held, staging);
    try {
        // The legacy file is only read, once, by SQLite's backup from a read-only connection; the
        // pins are taken from and the migration runs on the private copy.
        const fs::path scratch = staging / "legacy";
        createFolder(scratch);
        const fs::path legacyCopy = scratch / "legacy.store";
        StoreFileSnapshot::copy(from, legacyCopy);
        StoreMaintenance::exportLegacyPins(legacyCopy, environment.pins, environment.now(),
                                           environment.applicationTimeZone);
        copyRows(legacyCopy, staging / to.filename(), environment);
        std::error_code error;
        fs::remove_all(scratch, error);
        check(error, "cannot remove the legacy copy", scratch);
        check(DurableFile::syncFolder(staging), "cannot flush the new store", staging);
        check(renameExclusively(staging, storeFolder), "cannot name the store folder", storeFolder);
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(staging, ignored);
        throw;
    }
    (void)DurableFile::syncFolder(accountFolder);
}

}  // namespace kelvo
