// A computer's log stays small: the writer seals it into segments, writes a snapshot of its latest
// line per record and removes what every reader has read. A reader goes on across segments, takes
// the snapshot where what it needs was removed, and waits where a file has not arrived yet.

#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "KelvoCore/Support/UUID.hpp"
#include "KelvoPlatform/FolderCloud/DeviceLogFolder.hpp"
#include "KelvoPlatform/FolderCloud/DeviceLogReader.hpp"
#include "SyncServiceStandIn.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

namespace fs = std::filesystem;

// Writes lines first … last of a computer whose records take turns among `records`, the way its
// exports do, and seals where the test says.
class Writer {
public:
    explicit Writer(const fs::path& folder)
        : folder_(ConfinedPath::openRoot(folder.parent_path()) / folder.filename()) {
        for (int index = 0; index < 3; ++index) records_.push_back(UUID::random().uuidString());
    }

    void append(std::int64_t count) {
        std::vector<std::string> lines;
        for (std::int64_t index = 0; index < count; ++index, ++next_) {
            ChangeLogEntry entry;
            entry.seq = next_;
            entry.time = static_cast<double>(next_);
            entry.type = "Event";
            entry.record = records_[static_cast<std::size_t>(next_) % records_.size()];
            entry.fields = {{"name", "v" + std::to_string(next_)}};
            latest_[entry.record] = "v" + std::to_string(next_);
            lines.push_back(entry.line());
        }
        ASSERT_FALSE(ChangeLogFile::append(folder_.openLog(), lines));
    }
    void seal(const std::vector<std::int64_t>& readers) {
        ASSERT_FALSE(folder_.seal(first_, next_ - 1, readers));
        first_ = next_;
    }

    const DeviceLogFolder& folder() const { return folder_; }
    const std::map<std::string, std::string>& latest() const { return latest_; }

private:
    DeviceLogFolder folder_;
    std::vector<std::string> records_;
    std::map<std::string, std::string> latest_;
    std::int64_t next_ = 1;
    std::int64_t first_ = 1;
};

// A reader's view of the writer's records, read in batches until nothing more comes.
struct Reader {
    std::int64_t token = 0;
    DeviceLogPlace place;
    std::map<std::string, std::pair<std::int64_t, std::string>> records;
    bool waiting = false;

    void readAll(const DeviceLogFolder& folder, std::size_t batch = 4) {
        for (;;) {
            const DeviceLogReader::Reading reading = DeviceLogReader::read(folder, token, place, batch);
            ASSERT_FALSE(reading.error);
            for (const auto& line : reading.lines) {
                auto& kept = records[line.entry.record];
                if (line.entry.seq > kept.first) kept = {line.entry.seq, line.entry.fields["name"].get<std::string>()};
            }
            token = reading.lastSeq;
            place = reading.end;
            waiting = reading.waiting;
            if (!reading.batchFull) return;
        }
    }
    std::map<std::string, std::string> names() const {
        std::map<std::string, std::string> names;
        for (const auto& [record, kept] : records) names[record] = kept.second;
        return names;
    }
};

std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(folder)) names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(DeviceLogFolder, readersWhoReadAlongAndReadersWhoComeLateEndWithTheSameRecords) {
    const testing::TemporaryFolder temporary;
    Writer writer(temporary.path() / "device");
    Reader along;
    writer.append(7);
    along.readAll(writer.folder());
    writer.seal({along.token});
    writer.append(5);
    along.readAll(writer.folder());
    EXPECT_EQ(along.token, 12);
    writer.seal({along.token});
    Reader beforeTheNextAppend;
    beforeTheNextAppend.readAll(writer.folder());
    EXPECT_EQ(beforeTheNextAppend.names(), writer.latest()) << "the snapshot alone";
    writer.append(2);

    // Every segment was read by the one reader that reads along: only the snapshot and the open log stay.
    EXPECT_EQ(filesIn(writer.folder().path().shown()),
              (std::vector<std::string>{"changes.log", "snapshot-00000000000000000012.log"}));
    EXPECT_EQ(writer.folder().highestSeq(), 14);

    Reader late;
    late.readAll(writer.folder());
    along.readAll(writer.folder());
    for (const Reader* reader : {&late, &along}) {
        EXPECT_EQ(reader->names(), writer.latest());
        EXPECT_EQ(reader->token, 14);
        EXPECT_FALSE(reader->waiting);
    }
}

TEST(DeviceLogFolder, aSegmentAReaderHasNotReadStaysAndIsReadAcrossIntoTheOpenLog) {
    const testing::TemporaryFolder temporary;
    Writer writer(temporary.path() / "device");
    Reader behind;
    writer.append(3);
    behind.readAll(writer.folder());
    writer.append(4);
    writer.seal({behind.token});
    writer.append(4);
    writer.seal({behind.token});
    writer.append(1);
    EXPECT_EQ(filesIn(writer.folder().path().shown()),
              (std::vector<std::string>{"changes.log", "segment-00000000000000000001-00000000000000000007.log",
                                        "segment-00000000000000000008-00000000000000000011.log",
                                        "snapshot-00000000000000000011.log"}));
    behind.readAll(writer.folder(), 2);
    EXPECT_EQ(behind.names(), writer.latest());
    EXPECT_EQ(behind.token, 12);
}

// A sync service may bring a new open log before the segment sealed from the old one and the
// snapshot: the reader takes nothing past the gap until one of them is there.
TEST(DeviceLogFolder, aSegmentNotArrivedYetHoldsTheLinesAfterIt) {
    const testing::TemporaryFolder temporary;
    Writer writer(temporary.path() / "device");
    Reader reader;
    writer.append(3);
    reader.readAll(writer.folder());
    writer.append(3);
    writer.seal({reader.token});
    writer.append(2);
    const fs::path segment = writer.folder().path().shown() / "segment-00000000000000000001-00000000000000000006.log";
    const fs::path snapshot = writer.folder().path().shown() / "snapshot-00000000000000000006.log";
    const fs::path away = temporary.path() / "in-transit";
    fs::create_directory(away);
    fs::rename(segment, away / "segment");
    fs::rename(snapshot, away / "snapshot");

    reader.readAll(writer.folder());
    EXPECT_TRUE(reader.waiting);
    EXPECT_EQ(reader.token, 3);

    fs::rename(away / "segment", segment);
    reader.readAll(writer.folder());
    EXPECT_FALSE(reader.waiting);
    EXPECT_EQ(reader.token, 8);
    EXPECT_EQ(reader.names(), writer.latest());
}

// A sync service may keep a copy of the open log from before a seal (it lost the removal, or
// brought the copy back), even one whose last line it cut. The segment sealed from it holds the
// same lines whole: the reader takes the segment to its end and waits for nothing.
TEST(DeviceLogFolder, AnOpenLogFromBeforeASealHoldsNothingBack) {
    const testing::TemporaryFolder temporary;
    Writer writer(temporary.path() / "device");
    Reader reader;
    writer.append(3);
    reader.readAll(writer.folder());
    writer.append(4);
    const fs::path log = writer.folder().path().shown() / "changes.log";
    const std::string beforeTheSeal = testing::SyncServiceStandIn::read(log);
    writer.seal({reader.token});
    std::ofstream(log, std::ios::binary) << beforeTheSeal.substr(0, beforeTheSeal.size() - 20);

    reader.readAll(writer.folder(), 2);
    EXPECT_FALSE(reader.waiting);
    EXPECT_EQ(reader.token, 7);
    EXPECT_EQ(reader.names(), writer.latest());
}

TEST(DeviceLogFolder, positionsAreReadBackAndADamagedFileHoldsNoWriterBack) {
    const testing::TemporaryFolder temporary;
    const DeviceLogFolder folder(ConfinedPath::openRoot(temporary.path()) / "device");
    const std::string device = UUID::random().uuidString();
    ASSERT_FALSE(folder.writePositions({{device, 41}}));
    EXPECT_EQ(folder.readPositions(), (std::map<std::string, std::int64_t>{{device, 41}}));
    for (const std::string& damaged : {std::string("{\"positions\":{\"") + device + "\":4", std::string("{\"positions\":{\"../x\":4}}")}) {
        std::ofstream(folder.positionsFile().shown(), std::ios::trunc) << damaged;
        EXPECT_TRUE(folder.readPositions().empty()) << damaged;
    }
}

}  // namespace
}  // namespace kelvo
