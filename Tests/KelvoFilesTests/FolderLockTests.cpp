/*
 * Checks a lock on a folder that has one holder at a time, within a process and across processes.
 * Forked children supply the other processes: one kind tries once and answers by its exit code,
 * the other answers through a pipe and holds on until it is killed. The tests also pin the modes
 * of the folder and lock file, and the refusal of a symbolic link.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "FileMode.hpp"
#include "KelvoFiles/FolderLock.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

namespace fs = std::filesystem;

const std::error_code heldElsewhere = std::make_error_code(std::errc::resource_unavailable_try_again);

// A child process that tries the lock once and reports by its exit code: 0 taken, 1 held elsewhere.
int tryInAnotherProcess(const fs::path& folder) {
    const pid_t child = ::fork();
    if (child == 0) {
        FolderLock lock(folder);
        const std::error_code error = lock.tryLock();
        ::_exit(!error ? 0 : error == heldElsewhere ? 1 : 2);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal has no exit code; -1 keeps that apart from the codes 0, 1 and 2.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A child process holding the lock until it is killed.
class Holder {
public:
    explicit Holder(const fs::path& folder) {
        int ready[2];
        // Without a pipe no child is started: pid_ stays -1 and holds() is false.
        if (::pipe(ready) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            FolderLock lock(folder);
            // tryLock returns an error code, which is true on failure, hence 'n' for true.
            const char taken = lock.tryLock() ? 'n' : 'y';
            if (::write(ready[1], &taken, 1) != 1) ::_exit(2);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char taken = 'n';
        // If the child dies before writing, the read meets the end of the pipe and returns 0. That
        // works only because the parent has closed its own write end first.
        holds_ = ::read(ready[0], &taken, 1) == 1 && taken == 'y';
        ::close(ready[0]);
    }
    ~Holder() { kill(); }

    bool holds() const { return holds_; }
    // No destructor runs in the holder: only the kernel can let go of its lock.
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        // Makes a second call do nothing, so the destructor may follow an explicit kill().
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    bool holds_ = false;
};

TEST(FolderLockTests, OneHolderAtATimeWhetherAnotherProcessOrAnotherLockHere) {
    const testing::TemporaryFolder temporary;
    const fs::path folder = temporary.file("data/Kelvo");
    std::optional<FolderLock> first(std::in_place, folder);
    ASSERT_FALSE(first->tryLock());
    EXPECT_TRUE(first->isHeld());
    EXPECT_FALSE(first->tryLock()) << "taking it again here changes nothing";
    EXPECT_EQ(testing::fileMode(folder), 0700u);
    EXPECT_EQ(testing::fileMode(folder / FolderLock::fileName), 0600u);

    FolderLock second(folder);
    EXPECT_EQ(second.tryLock(), heldElsewhere);
    EXPECT_FALSE(second.isHeld());
    EXPECT_EQ(tryInAnotherProcess(folder), 1);

    // Destroying the lock object is what releases the lock.
    first.reset();
    EXPECT_EQ(tryInAnotherProcess(folder), 0);
    EXPECT_FALSE(second.tryLock());
}

TEST(FolderLockTests, TheLockOfAKilledHolderIsFreeAgain) {
    const testing::TemporaryFolder temporary;
    Holder holder(temporary.path());
    ASSERT_TRUE(holder.holds());
    FolderLock lock(temporary.path());
    EXPECT_EQ(lock.tryLock(), heldElsewhere);

    holder.kill();
    EXPECT_FALSE(lock.tryLock());
}

TEST(FolderLockTests, ALinkInPlaceOfTheLockFileIsNotFollowed) {
    const testing::TemporaryFolder temporary;
    const fs::path folder = temporary.file("store");
    fs::create_directory(folder);
    fs::create_symlink(temporary.file("elsewhere"), folder / FolderLock::fileName);

    FolderLock lock(folder);
    // This is ELOOP, which open gives for a link when told not to follow it.
    EXPECT_EQ(lock.tryLock(), std::errc::too_many_symbolic_link_levels);
    EXPECT_FALSE(fs::exists(temporary.file("elsewhere")));
}

}  // namespace
}  // namespace kelvo
