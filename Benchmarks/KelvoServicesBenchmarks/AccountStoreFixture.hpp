/*
 * Writes a store of days, pictures and icon files to disk and supplies small implementations of
 * the interfaces a DataController needs. AccountStore fills the file in its constructor through a
 * container that is closed by the end, so open and openForWrites start from finished data. The
 * controllers work with references to the members of AccountStore, which must therefore outlive
 * them.
 */
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "Kelvo/Services/Store/DataController.hpp"
#include "SavedDays.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/KelvoSchemas.hpp"

// An account store of 10,000 days on disk and the stand-ins the store owner opens it with.
namespace kelvo::benchmarks {

constexpr int dayCount = 10'000;
constexpr int imageEvery = 10;
constexpr std::size_t imageBytes = 100'000;

// A picture of about `imageBytes` that no other index gives, as a day's image is: one Kelvo can
// decode and keeps a file of. An uncompressed bitmap, so a thousand cost no encoding.
inline std::string dayPicture(int index) {
    constexpr std::uint32_t side = 182;
    // Bitmap rows are padded to a multiple of four bytes: 182 * 3 = 546 becomes 548. The file is
    // then 54 + 548 * 182 = 99,790 bytes, inside the range that the assertion below demands.
    constexpr std::uint32_t rowBytes = (side * 3 + 3) / 4 * 4;
    constexpr std::uint32_t headerBytes = 54;
    constexpr std::uint32_t fileBytes = headerBytes + rowBytes * side;
    static_assert(fileBytes <= imageBytes && fileBytes > imageBytes * 99 / 100);
    std::string picture(fileBytes, '\0');
    // Writes the lowest byte first, as the bitmap format requires. The file size 99,790 is
    // 0x185CE, so its four bytes are CE 85 01 00.
    const auto put = [&picture](std::size_t at, std::uint32_t value, int bytes) {
        for (int byte = 0; byte < bytes; ++byte) picture[at + byte] = static_cast<char>((value >> (8 * byte)) & 0xFF);
    };
    picture[0] = 'B';
    picture[1] = 'M';
    // Header fields in order: file size, start of the pixels, size of the information header,
    // width, height, planes, bits per pixel and size of the pixel data. The fields not written
    // stay zero, and for the compression field zero means uncompressed.
    put(2, fileBytes, 4);
    put(10, headerBytes, 4);
    put(14, 40, 4);
    put(18, side, 4);
    put(22, side, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, rowBytes * side, 4);
    // A gradient with a little grain: its thumbnails compress about as a photo's do.
    std::uint32_t grain = 2'654'435'761u * static_cast<std::uint32_t>(index + 1);
    // The inner loop stops after 546 bytes, so the two padding bytes of each row stay zero.
    for (std::uint32_t row = 0; row < side; ++row) {
        for (std::uint32_t column = 0; column < side * 3; ++column) {
            // Unsigned arithmetic wraps at 32 bits, which gives a repeatable sequence: the same
            // index produces the same picture in every run.
            grain = grain * 1'664'525u + 1'013'904'223u;
            const std::uint32_t shade = row + column / 3 + static_cast<std::uint32_t>(index) * (column % 3 + 1);
            // The mask clears the low three bits and the top three bits of grain, 0 to 7, fill
            // them. With row 10, column 4 and index 2, shade is 10 + 1 + 2 * 2 = 15; masked it is
            // 8, and a grain of 5 makes 13. Larger shades wrap at 256.
            picture[headerBytes + row * rowBytes + column] = static_cast<char>((shade & 0xF8) | (grain >> 29));
        }
    }
    return picture;
}

class BenchmarkFolder {
public:
    BenchmarkFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelvo-services-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~BenchmarkFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Answers as an account that is ready and writable, with the private cloud database as its mode.
// The local directory is derived from the store's path, so both stay in the benchmark's folder.
class NoAccountGuard : public AccountGuardAccess {
public:
    explicit NoAccountGuard(std::filesystem::path store) : store_(std::move(store)) {}
    std::optional<std::string> preparationError() const override { return std::nullopt; }
    CloudSyncMode preparedMode() const override { return CloudSyncMode::privateDatabase("iCloud.com.kelvo.app"); }
    std::filesystem::path storeURL() const override { return store_; }
    std::filesystem::path localDirectory() const override { return store_.parent_path(); }
    void requireWritableSession() const override {}

private:
    std::filesystem::path store_;
};

class MemoryPins : public PinStoreAccess {
public:
    // Since adoptLegacy keeps nothing, this stays true, and every controller that asks gets the
    // same answer as the first.
    bool needsLegacyAdoption() const override { return true; }
    void adoptLegacy(const std::vector<UUID>&, const std::optional<UUID>&) override {}
    void pin(const std::optional<UUID>&, bool) override {}
    bool isPinned(const UUID&) const override { return false; }
    void releaseIfPinned(const UUID&) override {}
};

class IconFolder : public IconStoreAccess {
public:
    explicit IconFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}
    std::filesystem::path directory() const override { return folder_; }
    void materializeMissing(ModelContext&) override {}
    // Throws so that a benchmark which reaches it fails visibly, where the other methods quietly
    // do nothing.
    std::string savePNG(const QImage&) override { throw std::runtime_error("no icon files in this benchmark"); }
    void remove(const std::optional<std::string>&) override {}
    void deleteUnreferenced(const std::vector<std::string>&, ModelContext&) override {}

private:
    std::filesystem::path folder_;
};

class QuietShell : public StoreShellAccess {
public:
    void dataChanged() override {}
    std::optional<UUID> selectedID() const override { return std::nullopt; }
    void setSelectedID(std::optional<UUID>) override {}
    void showError(const std::string&) override {}
};

class NoBackups : public BackupMergeAccess {
public:
    ImportSummary merge(const BackupFile&, ModelContext&, bool, const std::filesystem::path&) override { return {}; }
};

// An account store of 10,000 days whose rows equal their current versions; every tenth day holds a
// 100 KB picture, kept as an attachment as well when asked, with its icon file in place as Kelvo
// keeps it after it first opened the store.
struct AccountStore {
    BenchmarkFolder folder;
    // Members are initialized in the order they are declared: file needs folder, guard needs file
    // and icons needs folder. Moving one up would read a path that does not exist yet.
    std::filesystem::path file = folder.path() / "default.store";
    UserDefaults defaults;
    BundleInfo bundle = BundleInfo::fromJson(R"({"CFBundleIdentifier": "com.kelvo.app"})");
    NoAccountGuard guard{file};
    MemoryPins pins;
    IconFolder icons{folder.path() / "Icons"};

    AccountStore(int revisionsPerDay, bool keepsAttachments) {
        ModelContainer container(KelvoSchemaV8(), KelvoMigrationPlan(), ModelConfiguration::file(file));
        ModelContext& context = container.mainContext();
        for (int index = 0; index < dayCount; ++index) {
            Event event(Date(700'000'000.0 + index));
            event.setName("日子 " + std::to_string(index));
            event.setTargetDate(Date(800'000'000.0 + 86400.0 * index));
            event.setDateTimeZoneID("Asia/Shanghai");
            // 1,000 of the 10,000 days get a picture, which makes roughly 100 MB of image data.
            if (index % imageEvery == 0) {
                event.setIconImageData(dayPicture(index));
                // The file name comes from the hash of the bytes, so the name in the row and the
                // file written next belong to the same picture.
                event.setIconFile(EventSyncPayload::imageHash(*event.iconImageData()) + ".png");
                writeIconFile(*event.iconFile(), *event.iconImageData());
            }
            insertSavedDay(context, event, "mac-1", keepsAttachments, revisionsPerDay);
        }
        context.save();
    }

    void writeIconFile(const std::string& name, const std::string& bytes) const {
        // Called for every picture; it does nothing once the folder exists.
        std::filesystem::create_directories(icons.directory());
        std::ofstream(icons.directory() / name, std::ios::binary) << bytes;
    }

    // The icon access is a parameter so that a caller can put its own in place of icons. It is
    // passed on by reference and has to outlive the controller.
    DataController::Environment environment(IconStoreAccess& iconAccess) {
        return {guard,
                pins,
                iconAccess,
                defaults,
                bundle,
                AppPaths("com.kelvo.app", folder.path() / "c", folder.path() / "d"),
                false,
                Date(800'000'000)};
    }

    std::unique_ptr<DataController> open() { return std::make_unique<DataController>(environment(icons)); }

    // The store owner with its writes, reaching `iconAccess` for the icon files (by default none).
    std::unique_ptr<DataController> openForWrites(IconStoreAccess* iconAccess = nullptr) {
        // Static, so both outlive any controller that refers to them. Neither holds state, so
        // controllers can share them.
        static QuietShell shell;
        static NoBackups backups;
        return std::make_unique<DataController>(environment(iconAccess ? *iconAccess : icons),
                                                DataController::WriteNeighbours{shell, backups});
    }
};

}  // namespace kelvo::benchmarks
