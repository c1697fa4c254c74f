/*
 * Checks how WidgetArchiveWriter queues writes and decides by revision which of them reach the
 * disk. Each call to write returns a future: true when the archive was written, false when its
 * revision is older than the last one written, and an exception when the store fails. The tests
 * read the file back through WidgetArchiveStore and recognise the surviving archive by its
 * generation time, which mostly equals the revision. The last test covers destruction with writes
 * still queued.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#include <QFuture>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "ArchiveFixtures.hpp"
#include "KelvoWidgetSupport/WidgetArchiveStore.hpp"
#include "KelvoWidgetSupport/WidgetArchiveWriter.hpp"

namespace kelvo {
namespace {

namespace fs = std::filesystem;
using fixtures::archive;
using Kind = FileError::Kind;

class WidgetArchiveWriterTests : public ::testing::Test {
protected:
    QTemporaryDir temporary;
    const fs::path folder = fs::path(temporary.path().toStdString()) / "Widgets";
    // Declared after the directory and so destroyed before it: writes still queued finish while
    // their folder exists.
    WidgetArchiveWriter writer;

    // The archive of a revision carries the revision as its generation time.
    bool write(std::uint64_t revision, const fs::path& to) {
        // Waits for the write and rethrows its exception here, which makes the helpers synchronous
        // and lets tests catch a FileError directly.
        return writer.write(archive(2, static_cast<double>(revision)), revision, to).result();
    }
    bool write(std::uint64_t revision) { return write(revision, folder); }

    double revisionOnDisk() const {
        return WidgetArchiveStore::read(folder).generatedAt.timeIntervalSinceReferenceDate();
    }

    // A folder that cannot be made: a file stands in its way.
    fs::path blockedFolder() const {
        const fs::path file = fs::path(temporary.path().toStdString()) / "blocked";
        std::ofstream(file) << "in the way";
        return file / "Widgets";
    }
};

TEST_F(WidgetArchiveWriterTests, AnOlderRevisionIsDroppedAndTheNewerFileStays) {
    EXPECT_TRUE(write(5));
    EXPECT_FALSE(write(3));
    EXPECT_EQ(revisionOnDisk(), 5);
}

TEST_F(WidgetArchiveWriterTests, AnEqualRevisionWritesAgain) {
    // The two archives differ in days and time, so the final read can tell that the second
    // replaced the first under the same revision 5.
    EXPECT_TRUE(writer.write(archive(1, 100), 5, folder).result());
    EXPECT_TRUE(writer.write(archive(2, 200), 5, folder).result());
    EXPECT_EQ(WidgetArchiveStore::read(folder), archive(2, 200));
}

TEST_F(WidgetArchiveWriterTests, RevisionZeroWritesOnANewWriter) {
    // Revisions are unsigned, so zero is the lowest there is; a new writer must hold nothing that
    // outranks it.
    EXPECT_TRUE(write(0));
    EXPECT_EQ(revisionOnDisk(), 0);
}

TEST_F(WidgetArchiveWriterTests, AFailedWriteKeepsTheLastRevisionSoItMayBeRetried) {
    EXPECT_TRUE(write(5));
    try {
        write(7, blockedFolder());
        ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.kind(), Kind::writeFailed);
    }
    EXPECT_EQ(revisionOnDisk(), 5);
    // The failed 7 did not count: 6 is still newer than what was written.
    EXPECT_TRUE(write(6));
    // The last written revision goes from 5 to 6 to 7, so the retry of 7 passes like a first
    // attempt.
    EXPECT_TRUE(write(7));
    EXPECT_EQ(revisionOnDisk(), 7);
}

TEST_F(WidgetArchiveWriterTests, AnArchiveNoReaderAcceptsFailsAsCorruptAndCountsAsNotWritten) {
    EXPECT_TRUE(write(1));
    WidgetArchive faulty = archive(2, 9);
    faulty.events[1].id = faulty.events[0].id;
    // The call stands outside expectFileError because a refused archive must surface in the future
    // and not be thrown by write itself.
    QFuture<bool> failed = writer.write(faulty, 9, folder);
    fixtures::expectFileError([&] { failed.result(); }, Kind::corrupt);
    EXPECT_EQ(revisionOnDisk(), 1);
    EXPECT_TRUE(write(2));
}

TEST_F(WidgetArchiveWriterTests, WritesRunOneAtATimeInTheOrderTheyWereHandedOver) {
    std::vector<QFuture<bool>> futures;
    for (const std::uint64_t revision : {10, 3, 12, 11, 12, 20}) {
        futures.push_back(writer.write(archive(50, static_cast<double>(revision)), revision, folder));
    }
    std::vector<bool> results;
    for (QFuture<bool>& future : futures) results.push_back(future.result());
    // Against the last written revision: 10 is written, 3 is below 10 and dropped, 12 is written,
    // 11 is dropped, the second 12 is equal and written, and 20 is written.
    EXPECT_EQ(results, (std::vector<bool>{true, false, true, false, true, true}));
    EXPECT_EQ(revisionOnDisk(), 20);
}

TEST_F(WidgetArchiveWriterTests, ResultsReachTheCallersThreadWithAContext) {
    QObject context;
    std::optional<bool> delivered;
    QThread* deliveredOn = nullptr;
    writer.write(archive(1, 1), 1, folder).then(&context, [&](bool written) {
        delivered = written;
        deliveredOn = QThread::currentThread();
    });
    std::optional<Kind> failure;
    // The exception skips the plain continuation and lands in onFailed, whose handler must return
    // a bool like the future it continues.
    writer.write(archive(1, 2), 2, blockedFolder())
        .then(&context, [](bool written) { return written; })
        .onFailed(&context, [&](const FileError& error) {
            failure = error.kind();
            return false;
        });

    // Continuations with a context run through the event loop of its thread, so the test has to
    // process events here; blocking on the futures would never deliver them.
    EXPECT_TRUE(QTest::qWaitFor([&] { return delivered.has_value() && failure.has_value(); }, 10'000));
    EXPECT_EQ(delivered, true);
    EXPECT_EQ(deliveredOn, QThread::currentThread());
    EXPECT_EQ(failure, Kind::writeFailed);
}

TEST(WidgetArchiveWriterLifetimeTests, QueuedWritesFinishBeforeTheWriterGoes) {
    QTemporaryDir temporary;
    const fs::path folder = temporary.path().toStdString();
    std::vector<QFuture<bool>> futures;
    {
        WidgetArchiveWriter writer;
        for (std::uint64_t revision = 1; revision <= 5; ++revision) {
            futures.push_back(writer.write(archive(200, static_cast<double>(revision)), revision, folder));
        }
    }
    for (QFuture<bool>& future : futures) {
        // Asked before result, which would wait and so hide a writer that left its queue
        // unfinished.
        ASSERT_TRUE(future.isFinished());
        EXPECT_TRUE(future.result());
    }
    EXPECT_EQ(WidgetArchiveStore::read(folder).generatedAt, Date(5));
}

}  // namespace
}  // namespace kelvo
