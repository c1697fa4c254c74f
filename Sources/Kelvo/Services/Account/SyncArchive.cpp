/*
 * Builds, encodes, decodes and restores a whole archive, and writes a verified one to disk. In
 * each direction rows travel one at a time, events first, then revisions, then attachments, with
 * the values beside them read separately as a header archive whose lists are not used. An archive
 * file goes through a staging folder: the bytes are hashed as they are appended, the finished file
 * is read back twice, once for its digest and once as a document, and then the folder is renamed.
 * The overloads without an environment use the process-wide one.
 */
#include "Kelvo/Services/Account/SyncArchive.hpp"

#include <cmath>
#include <fstream>
#include <system_error>

#include "Kelvo/Services/Account/SyncArchiveReader.hpp"
#include "Kelvo/Services/Account/SyncArchiveRestorer.hpp"
#include "Kelvo/Services/Account/SyncArchiveRows.hpp"
#include "Kelvo/Services/Account/SyncArchiveWriter.hpp"
#include "Kelvo/Services/Appearance/ThemeStore.hpp"
#include "Kelvo/Services/Shell/AppTimeZone.hpp"
#include "Kelvo/Services/Sync/PinStore.hpp"
#include "KelvoCore/Model/EventValidationError.hpp"
#include "KelvoCore/Support/Clock.hpp"
#include "KelvoCore/Support/Digest.hpp"
#include "KelvoFiles/DurableFile.hpp"
#include "KelvoFiles/ExclusiveRename.hpp"
#include "KelvoFiles/PrivateFolders.hpp"
#include "KelvoPlatform/UserDefaults.hpp"

namespace kelvo {
namespace fs = std::filesystem;
namespace {

// One MiB per piece, used both for the digest loop and as the stream buffer of the decoding check,
// so memory use does not grow with the archive.
constexpr std::size_t readBackChunk = 1 << 20;

[[noreturn]] void throwFileError(const char* what, const fs::path& path, std::error_code error) {
    throw fs::filesystem_error(what, path, error);
}

// The whole file read back in pieces: its digest must be the one of the bytes written.
void verifyDigest(const fs::path& file, const std::string& written) {
    // Opened anew from the path, so the check covers what the file system gives back and not the
    // bytes the writer still holds.
    std::ifstream stream(file, std::ios::binary);
    if (!stream) throwFileError("cannot read the archive back", file, std::make_error_code(std::errc::io_error));
    Sha256 digest;
    std::string chunk(readBackChunk, '\0');
    // The last read normally comes up short and ends the loop, but its bytes still count through
    // gcount(). A file of 2.5 MiB is hashed as 1, 1 and 0.5 MiB; one of exactly 2 MiB gets a third
    // read of 0 bytes, which leaves the digest as it was.
    while (stream) {
        stream.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        digest.update(std::string_view(chunk.data(), static_cast<std::size_t>(stream.gcount())));
    }
    // Reaching the end of the file sets the eof and fail bits, so only bad() tells a real read
    // error from the normal end.
    if (stream.bad()) throwFileError("cannot read the archive back", file, std::make_error_code(std::errc::io_error));
    if (digest.finishHex() != written) throw EventValidationError("归档写入校验失败");
}

// The file must read as an archive; what it holds is dropped row by row.
void verifyDecodes(const fs::path& file) {
    // The buffer is declared before the stream so that it is destroyed after it, and it is set
    // before open() because a file stream may ignore a buffer handed over once the file is open.
    std::vector<char> buffer(readBackChunk);
    std::ifstream stream;
    stream.rdbuf()->pubsetbuf(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    stream.open(file, std::ios::binary);
    if (!stream.is_open()) throwFileError("cannot read the archive back", file, std::make_error_code(std::errc::io_error));
    SyncArchiveReader::read(stream, {[](auto&&) {}, [](auto&&) {}, [](auto&&) {}});
}

// Streams the document through the sink without collecting rows. An exception thrown by the sink
// passes through here to the caller, which is how a failed append stops the writing.
void writeDocument(ModelContext& context, const SyncArchive& header, const SyncArchive::Environment& environment,
                   const SyncArchiveWriter::Sink& sink) {
    SyncArchiveWriter writer(sink, header.version);
    SyncArchiveRows::events(context, environment.systemTimeZone, [&](auto&& row) { writer.event(row); });
    SyncArchiveRows::revisions(context, [&](auto&& row) { writer.revision(row); });
    SyncArchiveRows::attachments(context, [&](auto&& row) { writer.attachment(row); });
    writer.finish(header.pin, header.preferences, header.customThemes);
}

}  // namespace

// The pin, the theme library and the time are functions, so they are read when an operation asks
// for them. Both time zones are values fixed at this call.
SyncArchive::Environment SyncArchive::Environment::application() {
    PinStore& pins = PinStore::shared();
    return {pins,
            [&pins] { return pins.pinnedID(); },
            UserDefaults::standard(),
            [] { return ThemeStore::shared().library().encoded(); },
            [] { return Clock::now(); },
            TimeZone::system(),
            AppTimeZone::current()};
}

// The version is not taken from the header: the archive keeps its default, currentVersion. All
// rows end up in memory, unlike in write().
SyncArchive SyncArchive::build(ModelContext& context, const Environment& environment) {
    context.save();
    SyncArchive archive;
    SyncArchiveRows::events(context, environment.systemTimeZone, [&](EventRow&& row) { archive.events.push_back(std::move(row)); });
    SyncArchiveRows::revisions(context, [&](RevisionRow&& row) { archive.revisions.push_back(std::move(row)); });
    SyncArchiveRows::attachments(context, [&](AttachmentRow&& row) { archive.attachments.push_back(std::move(row)); });
    SyncArchive header = SyncArchiveRows::header(environment);
    archive.pin = header.pin;
    archive.preferences = std::move(header.preferences);
    archive.customThemes = std::move(header.customThemes);
    return archive;
}

// The writer's sink appends to a string, so the same writer serves memory here and a file in
// write(). finish() comes after the last row.
std::string SyncArchive::encode(const SyncArchive& archive) {
    std::string bytes;
    SyncArchiveWriter writer([&bytes](std::string_view piece) { bytes.append(piece); }, archive.version);
    for (const EventRow& row : archive.events) writer.event(row);
    for (const RevisionRow& row : archive.revisions) writer.revision(row);
    for (const AttachmentRow& row : archive.attachments) writer.attachment(row);
    writer.finish(archive.pin, archive.preferences, archive.customThemes);
    return bytes;
}

SyncArchive SyncArchive::decode(std::string_view bytes) {
    SyncArchive archive;
    // The callbacks run before read() returns its result, so rows gather in a separate archive and
    // are moved into the returned header afterwards.
    SyncArchive header = SyncArchiveReader::read(bytes, {
        [&](EventRow&& row) { archive.events.push_back(std::move(row)); },
        [&](RevisionRow&& row) { archive.revisions.push_back(std::move(row)); },
        [&](AttachmentRow&& row) { archive.attachments.push_back(std::move(row)); },
    });
    header.events = std::move(archive.events);
    header.revisions = std::move(archive.revisions);
    header.attachments = std::move(archive.attachments);
    return header;
}

// The version and themes go to the restorer before any row does, and one save follows the last
// row. The pin and the preferences are not handed on here; a caller that wants them takes them
// from the archive.
void SyncArchive::restore(ModelContext& context) const {
    SyncArchiveRestorer restorer(context, version, customThemes);
    for (const EventRow& row : events) restorer.event(row);
    for (const RevisionRow& row : revisions) restorer.revision(row);
    for (const AttachmentRow& row : attachments) restorer.attachment(row);
    restorer.save();
}

fs::path SyncArchive::write(ModelContext& context, const fs::path& to, Date now, const Environment& environment) {
    context.save();
    // The values beside the rows first: a theme library too large fails before anything is made.
    const SyncArchive header = SyncArchiveRows::header(environment);
    // The fraction is cut off: 1700000000.9 names the folder with 1700000000. The random UUID
    // keeps two archives of the same second apart.
    const auto seconds = static_cast<std::int64_t>(std::trunc(now.timeIntervalSince1970()));
    const fs::path folder = to / ("SyncQuarantine-" + std::to_string(seconds) + "-" + UUID::random().uuidString());
    // Staging sits in the same parent as the final folder, so naming it is a rename and not a
    // copy.
    const fs::path staging = to / (".archive-" + UUID::random().uuidString());
    if (const std::error_code error = PrivateFolders::create(staging)) {
        throwFileError("cannot create the archive folder", staging, error);
    }
    try {
        const fs::path file = staging / fileName;
        // Declared inside the try block, so on a failure the output is destroyed before the
        // handler removes the staging folder.
        DurableFile output(file);
        if (output.openError()) throwFileError("cannot write the archive", file, output.openError());
        Sha256 digest;
        writeDocument(context, header, environment, [&](std::string_view piece) {
            // The digest takes each piece as the writer produced it, before the file sees it, so a
            // difference that arises on the way to disk shows up in verifyDigest.
            digest.update(piece);
            if (const std::error_code error = output.append(piece)) throwFileError("cannot write the archive", file, error);
        });
        // The output must be finished before the file is read back, or the checks could see only
        // part of it.
        if (const std::error_code error = output.finish()) throwFileError("cannot write the archive", file, error);
        verifyDigest(file, digest.finishHex());
        verifyDecodes(file);
        // The staging folder is flushed before it gets its final name. Renaming comes last, after
        // every step that can still reject the archive.
        if (const std::error_code error = DurableFile::syncFolder(staging)) {
            throwFileError("cannot write the archive", staging, error);
        }
        if (const std::error_code error = renameExclusively(staging, folder)) {
            throwFileError("cannot name the archive folder", folder, error);
        }
    } catch (...) {
        std::error_code ignored;
        // The removal's own error is dropped so that the caller gets the failure that caused it.
        fs::remove_all(staging, ignored);
        throw;
    }
    // The folder is complete and named; a failure to flush the new name changes nothing of that.
    (void)DurableFile::syncFolder(to);
    return folder;
}

fs::path SyncArchive::write(ModelContext& context, const fs::path& to, Date now) {
    return write(context, to, now, Environment::application());
}

void SyncArchive::migrateClosedLegacyStore(const fs::path& from, const fs::path& to) {
    migrateClosedLegacyStore(from, to, Environment::application());
}

}  // namespace kelvo
