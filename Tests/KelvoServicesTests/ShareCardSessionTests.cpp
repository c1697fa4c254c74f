/*
 * Drives a ShareCardSession through rendering, saving, failing and closing, and checks what it
 * shows after each step. The fixture replaces renderer and writer with functions that hand out
 * unfinished futures, so a test decides when and in which order they end. The tests without the
 * fixture use the default renderer or writer, or a renderer that is ready at once. A save depends
 * on a finished card of the same selection, so tests that save render first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QPromise>
#include <QTest>

#include "Kelvo/Services/Publishing/ShareCardSession.hpp"
#include "KelvoCore/Model/EventValidationError.hpp"
#include "KelvoCore/Support/FileError.hpp"
#include "ShareCardTestSupport.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

using Selection = ShareCardSession::Selection;
using testing::shareSnapshot;

const Selection paper{ShareCardStyle::paper, false};
const Selection night{ShareCardStyle::night, false};

// The bytes serve as the card's label: tests compare them to see which render's result they got.
// The image only has to exist.
RenderedShareCard cardNamed(const char* bytes) {
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    return RenderedShareCard{image, QByteArray(bytes)};
}

// Runs the event loop while waiting, so work queued to the test's thread can finish; blocking on
// the future would hold it up. After ten seconds the assertion fails, but it returns only from
// this helper and the test goes on.
template <typename T>
void waitFor(const QFuture<T>& future) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10'000));
}

// Renders and writes finish when the test says so.
class ShareSessionTest : public ::testing::Test {
protected:
    // Promises stand in the order of the requests, so renders[0] belongs to the first one and
    // back() to the newest.
    std::vector<std::shared_ptr<QPromise<RenderedShareCard>>> renders;
    std::vector<std::shared_ptr<QPromise<void>>> writes;
    std::vector<std::filesystem::path> writtenTo;
    // Declared last because its functions push into the vectors above: those are built before the
    // session and destroyed after it.
    ShareCardSession session{
        [this](const EventShareSnapshot&, const Selection&, std::function<bool()>) {
            // The promise is kept here and only its future handed over, which leaves the render
            // pending until the test finishes it.
            renders.push_back(std::make_shared<QPromise<RenderedShareCard>>());
            renders.back()->start();
            return renders.back()->future();
        },
        [this](QByteArray, std::filesystem::path location) {
            writtenTo.push_back(location);
            writes.push_back(std::make_shared<QPromise<void>>());
            writes.back()->start();
            return writes.back()->future();
        }};

    static void succeed(QPromise<RenderedShareCard>& render, const char* bytes) {
        render.addResult(cardNamed(bytes));
        render.finish();
    }
    template <typename T, typename Error>
    static void fail(QPromise<T>& promise, Error error) {
        // The pointer holds the exception under its static type Error, so a handler for that type
        // can catch it. finish() is still needed, since a future with an exception set does not
        // count as finished before it.
        promise.setException(std::make_exception_ptr(error));
        promise.finish();
    }
    // A finished card of `selection`.
    void rendered(const Selection& selection) {
        QFuture<void> done = session.render(shareSnapshot("生日"), selection);
        succeed(*renders.back(), "card");
        waitFor(done);
        ASSERT_TRUE(session.image(selection));
    }
};

// Here renders[0] is the card from rendered(), renders[1] the second request for paper and
// renders[2] the one for night. They finish in reverse order, so the outdated paper card arrives
// last and must not replace the night card.
TEST_F(ShareSessionTest, OnlyTheNewestRequestsCardIsShown) {
    rendered(paper);
    QFuture<void> first = session.render(shareSnapshot("生日"), paper);
    QFuture<void> second = session.render(shareSnapshot("生日"), night);
    EXPECT_FALSE(session.image(paper)) << "no card of an earlier choice while a new one renders";
    EXPECT_FALSE(session.image(night));

    succeed(*renders[2], "night");
    waitFor(second);
    succeed(*renders[1], "paper");
    waitFor(first);

    EXPECT_FALSE(session.image(paper));
    ASSERT_TRUE(session.image(night));
    EXPECT_EQ(session.image(night)->pngData, "night");
}

TEST_F(ShareSessionTest, AFailureIsShownUnlessTheDialogClosedMeanwhile) {
    QFuture<void> shown = session.render(shareSnapshot("生日"), paper);
    fail(*renders.back(), EventValidationError("图片生成失败，请重新打开分享窗口。"));
    waitFor(shown);
    EXPECT_EQ(session.error(), "图片生成失败，请重新打开分享窗口。");

    QFuture<void> dropped = session.render(shareSnapshot("生日"), paper);
    EXPECT_EQ(session.error(), std::nullopt) << "a new request clears the old failure";
    // Closing comes before the failure arrives. The pending future must still finish, or waitFor
    // would time out, but its error is dropped.
    session.cancel();
    fail(*renders.back(), EventValidationError("图片生成失败，请重新打开分享窗口。"));
    waitFor(dropped);
    EXPECT_EQ(session.error(), std::nullopt);

    session.render(shareSnapshot("生日"), paper);
    // Two is the count of the requests made before and during the close; the third never reached
    // the renderer.
    EXPECT_EQ(renders.size(), 2u) << "a closed session renders nothing";
}

// A refused save answers at once with a finished future holding false. That matters to callers,
// because result() blocks on a future that is not finished.
TEST_F(ShareSessionTest, ASaveNeedsTheCurrentCardAndNoOtherSaveUnderWay) {
    QFuture<bool> beforeRender = session.save("/tmp/none.png", paper);
    ASSERT_TRUE(beforeRender.isFinished());
    EXPECT_FALSE(beforeRender.result());
    EXPECT_FALSE(session.saving());

    rendered(paper);
    // The finished card is the paper one, so a save for night has nothing to write.
    QFuture<bool> otherSelection = session.save("/tmp/none.png", night);
    EXPECT_FALSE(otherSelection.result());

    QFuture<bool> first = session.save("/tmp/first.png", paper);
    EXPECT_TRUE(session.saving());
    QFuture<bool> second = session.save("/tmp/second.png", paper);
    ASSERT_TRUE(second.isFinished());
    EXPECT_FALSE(second.result());

    // The writer yields no value, so finishing its promise without an exception is what success
    // means.
    writes.back()->finish();
    waitFor(first);
    EXPECT_TRUE(first.result());
    EXPECT_EQ(session.savedURL(), std::filesystem::path("/tmp/first.png"));
    EXPECT_FALSE(session.saving());
    // The writer was called once: neither the early save, the one for night nor the overlapping
    // one got as far as a path.
    EXPECT_EQ(writtenTo, std::vector<std::filesystem::path>{"/tmp/first.png"});
}

TEST_F(ShareSessionTest, AFailedWriteShowsItsSentenceAndKeepsTheCard) {
    rendered(paper);
    QFuture<bool> saved = session.save("/tmp/x.png", paper);
    // The write's exception must not travel on through the save's future. The save ends with false
    // and the text goes to saveError().
    fail(*writes.back(), FileError(FileError::Kind::outOfSpace));
    waitFor(saved);

    EXPECT_FALSE(saved.result());
    EXPECT_EQ(session.saveError(), FileError(FileError::Kind::outOfSpace).what());
    EXPECT_FALSE(session.saving());
    EXPECT_EQ(session.savedURL(), std::nullopt);
    EXPECT_TRUE(session.image(paper)) << "the user can save again";
}

TEST(ShareCardSessionTests, ASaveOvertakenByANewRenderWritesTheFileButReportsNothing) {
    testing::TemporaryFolder folder;
    // No writer is passed, so the session's default one puts a real file on disk.
    ShareCardSession session([](const EventShareSnapshot&, const Selection&, std::function<bool()>) {
        return QtFuture::makeReadyFuture(cardNamed("chosen card"));
    });
    waitFor(session.render(shareSnapshot("生日"), paper));
    ASSERT_TRUE(session.image(paper));

    const std::filesystem::path file = folder.file("card.png");
    QFuture<bool> saved = session.save(file, paper);
    // Called right after save() without waiting, so the selection changes while that save is still
    // open. The write keeps the bytes of the card it was started with, but the session no longer
    // records its outcome.
    session.render(shareSnapshot("生日"), night);
    waitFor(saved);

    EXPECT_FALSE(saved.result());
    EXPECT_EQ(session.savedURL(), std::nullopt);
    EXPECT_FALSE(session.saving());
    std::ifstream written(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "chosen card");
}

// Both requests are made before the event loop runs again. The drawing logs each style it is asked
// for, so the log shows that paper was skipped altogether and not merely drawn and thrown away.
TEST(ShareCardSessionTests, TheDefaultRendererDrawsOnlyTheLastOfABurstOfChoices) {
    std::vector<std::string> drawn;
    ShareCardSession session(ShareCardSession::defaultRenderer(ShareCardRenderer(
        [&drawn](const EventShareSnapshot&, ShareCardStyle style, bool, const std::optional<QImage>&, QPainter& painter,
                 QSizeF size) {
            drawn.emplace_back(style.rawValue());
            testing::drawTwoHalves(painter, size);
        },
        [](const std::optional<std::string>&) { return std::optional<QImage>(); })));
    session.render(shareSnapshot("生日"), paper);
    QFuture<void> last = session.render(shareSnapshot("生日"), night);
    waitFor(last);

    // Read only after the last request has finished, when the drawing no longer adds to the list.
    EXPECT_EQ(drawn, std::vector<std::string>{"night"});
    EXPECT_FALSE(session.image(paper));
    ASSERT_TRUE(session.image(night));
    EXPECT_EQ(session.image(night)->image.size(), QSize(1080, 1440));
    EXPECT_EQ(session.error(), std::nullopt);
}

TEST(ShareCardSessionTests, TheDefaultWriterReportsTheFileSystemsFailure) {
    testing::TemporaryFolder folder;
    // The folder "missing" is never created, so the file cannot be opened for writing.
    QFuture<void> written = ShareCardSession::defaultWriter()(QByteArray("png"), folder.file("missing") / "card.png");
    waitFor(written);
    try {
        // The future has already finished; this call is here because it rethrows the exception
        // stored in it.
        written.waitForFinished();
        ADD_FAILURE() << "written";
    } catch (const FileError& error) {
        EXPECT_EQ(error.kind(), FileError::Kind::writeFailed);
    }
}

}  // namespace
}  // namespace kelvo
