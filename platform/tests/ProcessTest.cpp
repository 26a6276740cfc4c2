#include "platform/FileLock.h"
#include "platform/Process.h"
#include "testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace platform;

namespace {
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
} // namespace

TEST(Process, ArgumentsArriveVerbatim) {
    corvane::testing::ScopedHome home;
    // The started program is a shell that prints its arguments one per line; the arguments
    // themselves are never read by a shell.
    std::vector<std::string> args = {
        "-c", "printf '%s\\n' \"$@\" > args.txt; pwd > cwd.txt", "sh",
        "tmp.plt", "a b; touch pwned", "$(touch pwned2)", "\"quoted\" 'single'", "", "中文 名.wy",
    };
    ProcessOptions o;
    o.wait = true;
    o.workDir = home.path().string();
    ProcessResult r = StartProcess("sh", args, o);
    ASSERT_TRUE(r.started) << r.error;
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(ReadFile(home.path() / "args.txt"),
              "tmp.plt\na b; touch pwned\n$(touch pwned2)\n\"quoted\" 'single'\n\n中文 名.wy\n");
    EXPECT_EQ(ReadFile(home.path() / "cwd.txt"), fs::canonical(home.path()).string() + "\n");
    EXPECT_FALSE(fs::exists(home.path() / "pwned"));
    EXPECT_FALSE(fs::exists(home.path() / "pwned2"));
}

TEST(Process, ExitCodesAndFailures) {
    ProcessOptions wait;
    wait.wait = true;
    EXPECT_EQ(StartProcess("/bin/sh", {"-c", "exit 7"}, wait).exitCode, 7);
    EXPECT_EQ(StartProcess("sh", {"-c", "kill -TERM $$"}, wait).exitCode, 128 + 15);

    ProcessResult missing = StartProcess("/no/such/program", {}, wait);
    EXPECT_FALSE(missing.started);
    EXPECT_NE(missing.error.find("/no/such/program"), std::string::npos);
    EXPECT_FALSE(StartProcess("no-such-program-corvane", {}).started);
    EXPECT_FALSE(StartProcess("", {}).started);
    ProcessOptions badDir;
    badDir.workDir = "/no/such/folder";
    EXPECT_FALSE(StartProcess("true", {}, badDir).started);

    // Started without waiting: its exit code is still there to collect, even after other starts.
    ProcessResult detached = StartProcess("sh", {"-c", "exit 3"});
    ASSERT_TRUE(detached.started);
    usleep(100000);
    StartProcess("true", {}, wait);
    EXPECT_EQ(WaitProcess(detached.pid), 3);
    EXPECT_EQ(WaitProcess(detached.pid), -1);
}

TEST(Process, ChildInheritsNoOpenFiles) {
    corvane::testing::ScopedHome home;
    std::string design = (home.path() / "held.wy").string();
    std::ofstream(design) << "x";
    // An open file that is not marked close-on-exec, locked as a held design file is.
    int fd = open(design.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_SH | LOCK_NB), 0);
    ProcessResult child = StartProcess("sleep", {"2"});
    ASSERT_TRUE(child.started) << child.error;
    close(fd);
    // Had the child inherited the file, its copy would still hold the lock.
    EXPECT_TRUE(FileLock::CanWrite(design));
    kill(child.pid, SIGTERM);
    WaitProcess(child.pid);
}
