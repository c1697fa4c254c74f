// Writing a backup file and reading one back.

#include "Kelvo/Services/Backup/BackupService.hpp"

#include <exception>
#include <system_error>
#include <utility>

#include <QCoreApplication>
#include <QtConcurrent/QtConcurrentRun>

#include "Kelvo/Services/Appearance/IconStore.hpp"
#include "Kelvo/Services/Backup/BackupReadError.hpp"
#include "Kelvo/Services/Publishing/PNGEncoding.hpp"
#include "Kelvo/Services/Shell/AppRuntime.hpp"
#include "Kelvo/Services/Store/IconFiles.hpp"
#include "KelvoCore/Model/EventValidationError.hpp"
#include "KelvoCore/Support/Base64.hpp"
#include "KelvoCore/Support/FileError.hpp"
#include "KelvoCore/Support/Json.hpp"
#include "KelvoCore/Sync/BackupCodec.hpp"
#include "KelvoFiles/AtomicFile.hpp"
#include "KelvoFiles/RegularFile.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRowMapping.hpp"

namespace kelvo {
namespace {

// Export has two stages: document() turns store rows into a self-contained BackupFile on the
// calling thread, then write() encodes it and puts it in place through AtomicFile on a worker
// thread. For each day recordOf() builds and validates a record, with the icon found by
// iconBytes() and made acceptable by importableIcon(). read() goes the other way and turns size,
// file and JSON failures into the errors its callers show. The worker is handed only the finished
// document and the path, so no model row or defaults object crosses threads.
constexpr std::string_view tooLargeMessage = "备份文件超过 32 MB";

// The icon file's bytes, else the bytes the day holds itself.
std::optional<std::string> iconBytes(const Event& event, const std::filesystem::path& iconDirectory) {
    // No file name, a name without a path, and a failed or oversized read all fall through to the
    // stored bytes, so a lost icon file does not fail the export.
    if (const auto& name = event.iconFile()) {
        if (const auto file = IconFiles::path(iconDirectory, *name)) {
            RegularFile::Contents contents = RegularFile::read(*file, BackupService::maxIconFileBytes);
            if (!contents.error) return std::move(contents.bytes);
        }
    }
    return event.iconImageData();
}

// The bytes when an import keeps them as they are; else the picture re-encoded as the PNG an import
// would keep; else nothing, so that no export writes a file an import refuses.
std::optional<std::string> importableIcon(const std::string& bytes) {
    // Borrows the memory of `bytes` without copying, so `data` must not outlive this call.
    const QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (bytes.size() <= IconStore::maxImageBytes) {
        try {
            // Called only for its refusal: the decoded image is dropped and the original bytes are
            // returned, so an accepted picture is not re-encoded.
            IconStore::validatedImage(data);
            return bytes;
        } catch (const FileError&) {
        }
    }
    // Reached by bytes over the size limit and by bytes refused with a FileError; any other
    // exception leaves the function.
    const auto image = IconStore::fittedImage(data);
    if (!image) return std::nullopt;
    const auto png = PNGEncoding::encode(*image);
    if (!png) return std::nullopt;
    return std::string(png->constData(), static_cast<std::size_t>(png->size()));
}

BackupEvent recordOf(const Event& event, const BackupService::ExportSource& source, const TimeZone& systemTimeZone) {
    // Stays empty when the day has no icon or its picture cannot be made importable; the day is
    // then exported without one.
    std::optional<std::string> icon;
    if (const auto bytes = iconBytes(event, source.iconDirectory)) {
        if (const auto importable = importableIcon(*bytes)) icon = base64Encode(*importable);
    }
    // An empty pinnedID equals no id, so without a pin every record is written as unpinned.
    BackupEvent record(event, std::move(icon), source.pinnedID == event.id(), 0);
    try {
        record.validate(systemTimeZone);
    } catch (const EventValidationError&) {
        // Replaces the validation's own message with one built from the day's name, which tells
        // the user which of many days stopped the export.
        throw EventValidationError(BackupEvent::invalidFieldMessage(record.name));
    }
    return record;
}

// After the whole document failed to encode: the record that cannot be encoded on its own, named.
void refuseUnencodableRecord(const BackupFile& document) {
    // Encodes each record in a document of its own, without the settings, and drops the result.
    // With three days of which the second fails, the first passes, the second throws with its name
    // and the third is not tried. Returns normally when every record encodes alone.
    for (const BackupEvent& record : document.events) {
        try {
            BackupCodec::encode(BackupFile{document.version, document.exportedAt, {record}, std::nullopt});
        } catch (const std::exception&) {
            throw EventValidationError(BackupEvent::invalidFieldMessage(record.name));
        }
    }
}

}  // namespace

std::map<std::string, std::string> BackupService::settings(const UserDefaults& defaults) {
    std::map<std::string, std::string> values;
    for (const std::string_view key : AppRuntime::settingsKeys) {
        if (auto text = defaults.string(key)) values.emplace(key, std::move(*text));
    }
    return values;
}

BackupFile BackupService::document(const std::vector<std::shared_ptr<ModelObject>>& events,
                                   const ExportSource& source) {
    // Every reader refuses a larger backup, so writing one would leave a backup nobody can restore.
    if (events.size() > BackupCodec::maxEvents) throw EventValidationError("单份备份最多包含 10,000 个日子");
    // Read once, so all records are validated against the same zone even if the system's changes
    // during the export.
    const TimeZone systemTimeZone = TimeZone::system();
    BackupFile document;
    document.version = BackupFile::currentVersion;
    document.exportedAt = source.now;
    document.events.reserve(events.size());
    for (const auto& row : events) {
        // The image bytes must be loaded here, because iconBytes() falls back to them when the
        // icon file cannot be read.
        document.events.push_back(recordOf(EventRowMapping::event(*row, ImageBytes::included), source, systemTimeZone));
    }
    document.settings = settings(source.defaults);
    return document;
}

void BackupService::write(const BackupFile& document, const std::filesystem::path& file) {
    std::string bytes;
    try {
        bytes = BackupCodec::encode(document);
    } catch (const std::exception&) {
        refuseUnencodableRecord(document);
        // Reached when no single record is to blame; passes on the original encoding failure.
        throw;
    }
    if (const std::error_code error = AtomicFile::write(file, bytes)) throw FileError::writing(error);
}

QFuture<void> BackupService::exportBackup(const std::vector<std::shared_ptr<ModelObject>>& events,
                                          const std::filesystem::path& file, const ExportSource& source) {
    BackupFile built;
    try {
        built = document(events, source);
    } catch (...) {
        // A failure while building the document travels in the future like one from the worker, so
        // callers handle errors in one place.
        return QtFuture::makeExceptionalFuture(std::current_exception());
    }
    // The continuation takes the finished future itself, so waitForFinished() does not block but
    // rethrows the worker's exception into the returned future. It runs through the application
    // object's event loop, so that loop must be running for the future to finish.
    return QtConcurrent::run([document = std::move(built), file] { write(document, file); })
        .then(QCoreApplication::instance(), [](QFuture<void> written) { written.waitForFinished(); });
}

BackupFile BackupService::read(const std::filesystem::path& file, const TimeZone& systemTimeZone) {
    const RegularFile::Contents contents = RegularFile::read(file, BackupCodec::maxBytes);
    if (contents.error == RegularFileError::tooLarge) throw EventValidationError(tooLargeMessage);
    // A FIFO or a device is refused without waiting for a writer.
    if (contents.error == RegularFileError::notRegularFile) throw FileError(FileError::Kind::readFailed, contents.error);
    if (contents.error) throw FileError::reading(contents.error);
    // Only the JSON reader's errors are translated, with the bytes passed along to tell an empty
    // or foreign file from a damaged one. Other exceptions from decoding pass through unchanged.
    try {
        return BackupCodec::decode(contents.bytes, systemTimeZone);
    } catch (const json::DecodingError& error) {
        throw BackupReadError::reading(error, contents.bytes);
    }
}

}  // namespace kelvo
