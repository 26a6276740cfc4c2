#include "platform/FileLock.h"
#include "platform/NamedMutex.h"
#include "platform/Paths.h"
#include "testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace platform;

TEST(FileLock, HeldFileRefusesWritersButNotReaders) {
    corvane::testing::ScopedHome home;
    std::string path = (home.path() / "bear.wy").string();
    std::ofstream(path) << "design";

    FileLock held;
    ASSERT_TRUE(held.Open(path, LockMode::DenyWrite)) << held.Error();
    EXPECT_TRUE(held.IsOpen());
    EXPECT_FALSE(FileLock::CanWrite(path));

    FileLock reader;
    EXPECT_TRUE(reader.Open(path, LockMode::DenyWrite)) << reader.Error();
    reader.Close();

    FileLock writer;
    EXPECT_FALSE(writer.Open(path, LockMode::Exclusive));
    EXPECT_TRUE(writer.WasRefused());
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_NE(writer.Error().find("in use"), std::string::npos);

    // Another program is refused just the same.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        FileLock other;
        _exit(!other.Open(path, LockMode::Exclusive) && other.WasRefused() ? 0 : 1);
    }
    int status = -1;
    waitpid(pid, &status, 0);
    EXPECT_EQ(status, 0);

    // Moved, the lock stays held; closed, writing is possible again.
    FileLock moved = std::move(held);
    EXPECT_FALSE(held.IsOpen());
    EXPECT_FALSE(FileLock::CanWrite(path));
    moved.Close();
    EXPECT_TRUE(FileLock::CanWrite(path));
    ASSERT_TRUE(writer.Open(path, LockMode::Exclusive)) << writer.Error();
    FileLock second;
    EXPECT_FALSE(second.Open(path, LockMode::DenyWrite));  // a writer refuses readers too
    EXPECT_TRUE(second.WasRefused());
}

TEST(FileLock, MissingFiles) {
    corvane::testing::ScopedHome home;
    std::string path = (home.path() / "new.wy").string();
    FileLock lock;
    EXPECT_FALSE(lock.Open(path, LockMode::DenyWrite));
    EXPECT_FALSE(lock.WasRefused());
    EXPECT_FALSE(lock.Error().empty());
    EXPECT_FALSE(lock.Open(path, LockMode::Exclusive));
    EXPECT_TRUE(FileLock::CanWrite(path));
    EXPECT_TRUE(lock.Open(path, LockMode::Exclusive, true));
    EXPECT_TRUE(fs::exists(path));
}

TEST(NamedMutex, OnlyTheFirstHolderOwnsTheName) {
    corvane::testing::ScopedHome home;
    {
        NamedMutex first("c:/program files/corvane");
        EXPECT_TRUE(first.IsOwner());
        EXPECT_FALSE(first.AlreadyExists());
        EXPECT_EQ(PathFolder(first.LockPath()), RuntimeDir());  // separators cannot leave the folder
        NamedMutex second("c:/program files/corvane");
        EXPECT_FALSE(second.IsOwner());
        EXPECT_TRUE(second.AlreadyExists());
        NamedMutex other("another");
        EXPECT_TRUE(other.IsOwner());
    }
    NamedMutex again("c:/program files/corvane");
    EXPECT_TRUE(again.IsOwner());
    NamedMutex dots("..");
    EXPECT_EQ(PathFolder(dots.LockPath()), RuntimeDir());
    EXPECT_TRUE(dots.IsOwner());
}
