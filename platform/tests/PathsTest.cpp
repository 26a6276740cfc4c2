#include "platform/Paths.h"
#include "platform/Process.h"
#include "testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace platform;

namespace {

// Sets or clears one environment variable for the lifetime of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) { m_had = true; m_old = old; }
        if (value) setenv(name, value, 1); else unsetenv(name);
    }
    ~ScopedEnv() { if (m_had) setenv(m_name, m_old.c_str(), 1); else unsetenv(m_name); }

private:
    const char* m_name;
    std::string m_old;
    bool m_had = false;
};

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

} // namespace

TEST(Paths, HelpersSplitAtBothSeparators) {
    struct Case { const char* path; const char* name; const char* title; const char* ext; const char* lowerExt; const char* folder; } cases[] = {
        {"C:\\Prog\\Data\\Part.PNG", "Part.PNG", "Part", ".PNG", ".png", "C:\\Prog\\Data"},
        {"/home/u/a.b/c.tar.gz", "c.tar.gz", "c.tar", ".gz", ".gz", "/home/u/a.b"},
        {"mixed/dir\\file.Wy", "file.Wy", "file", ".Wy", ".wy", "mixed/dir"},
        {"dir.with.dot\\noext", "noext", "noext", "", "", "dir.with.dot"},
        {"plain.txt", "plain.txt", "plain", ".txt", ".txt", ""},
        {"/root.ini", "root.ini", "root", ".ini", ".ini", "/"},
        {"folder\\", "", "", "", "", "folder"},
        {"", "", "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(PathFileName(c.path), c.name);
        EXPECT_EQ(PathFileTitle(c.path), c.title);
        EXPECT_EQ(PathExtension(c.path), c.ext);
        EXPECT_EQ(PathLowerExtension(c.path), c.lowerExt);
        EXPECT_EQ(PathFolder(c.path), c.folder);
    }
    EXPECT_EQ(PathJoin("a", "b"), "a/b");
    EXPECT_EQ(PathJoin("a/", "b"), "a/b");
    EXPECT_EQ(PathJoin("a\\", "\\b"), "a\\b");
    EXPECT_EQ(PathJoin("", "b"), "b");
    EXPECT_EQ(NativePath("a\\~Temp\\tmp.wy"), "a/~Temp/tmp.wy");
}

TEST(Paths, ProgramAndDataFolders) {
    std::string prog = ProgramPath();
    EXPECT_EQ(PathFileName(prog), "platform_tests");
    EXPECT_EQ(ProgramDir(), PathFolder(prog));
    std::vector<std::string> dirs = DataDirs();
    ASSERT_GE(dirs.size(), 4u);
    EXPECT_EQ(dirs[0], ProgramDir());
    EXPECT_EQ(dirs[1], PathFolder(ProgramDir()));
    EXPECT_EQ(dirs[2], PathFolder(ProgramDir()) + "/share/corvane");
    // The program itself is found beside the program, whichever separator the name uses.
    EXPECT_EQ(FindDataPath("platform_tests"), prog);
    EXPECT_EQ(FindDataPath("no-such-data\\file.dat"), "");
}

TEST(Paths, CorvaneHomeHoldsEveryUserFolder) {
    corvane::testing::ScopedHome home;
    std::string base = home.path().string();
    EXPECT_EQ(ConfigDir(), base + "/config");
    EXPECT_EQ(CacheDir(), base + "/cache");
    EXPECT_EQ(RuntimeDir(), base + "/run");
    EXPECT_EQ(StateDir(), base + "/state");
    for (const char* sub : {"config", "cache", "run", "state"}) {
        EXPECT_TRUE(fs::is_directory(home.path() / sub)) << sub;
        EXPECT_EQ(ModeOf(base + "/" + sub), 0700u) << sub;
    }
    std::string work = WorkDir();
    EXPECT_EQ(PathFileName(work), "~Temp");
    EXPECT_EQ(PathFolder(PathFolder(work)), base + "/cache");
}

TEST(Paths, XdgFoldersWithoutCorvaneHome) {
    corvane::testing::ScopedHome scratch;  // only a place to point the XDG variables at
    std::string base = scratch.path().string();
    ScopedEnv noHome("CORVANE_HOME", nullptr);
    ScopedEnv config("XDG_CONFIG_HOME", (base + "/cfg").c_str());
    ScopedEnv cache("XDG_CACHE_HOME", (base + "/cch").c_str());
    ScopedEnv state("XDG_STATE_HOME", (base + "/st").c_str());
    ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
    ScopedEnv home("HOME", (base + "/home").c_str());
    EXPECT_EQ(ConfigDir(), base + "/cfg/Corvane");
    EXPECT_EQ(CacheDir(), base + "/cch/Corvane");
    EXPECT_EQ(StateDir(), base + "/st/Corvane");
    EXPECT_EQ(RuntimeDir(), base + "/cch/Corvane");  // no runtime folder: the cache holds the locks
    {
        ScopedEnv relative("XDG_CONFIG_HOME", "relative/cfg");  // ignored, as XDG asks
        EXPECT_EQ(ConfigDir(), base + "/home/.config/Corvane");
    }
    RemoveWorkDir();
}

TEST(Paths, DocumentsFolderAsXdgNamesItElseTheHome) {
    corvane::testing::ScopedHome scratch;
    const std::string base = scratch.path().string();
    ScopedEnv home("HOME", (base + "/home").c_str());
    ScopedEnv config("XDG_CONFIG_HOME", (base + "/cfg").c_str());
    ScopedEnv docs("XDG_DOCUMENTS_DIR", nullptr);
    fs::create_directories(base + "/home/Papiere");
    fs::create_directories(base + "/cfg");
    fs::create_directories(base + "/own");
    auto userDirs = [&](const std::string& line) {
        std::ofstream(base + "/cfg/user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                       "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n" << line << "\n";
    };
    const struct {
        const char* line;  // of user-dirs.dirs
        const char* env;   // XDG_DOCUMENTS_DIR, or null
        std::string expected;
    } cases[] = {
        {"XDG_DOCUMENTS_DIR=\"$HOME/Papiere\"", nullptr, base + "/home/Papiere"},
        {"", nullptr, base + "/home"},                                  // none named
        {"XDG_DOCUMENTS_DIR=\"$HOME/Missing\"", nullptr, base + "/home"},  // named, not there
        {"XDG_DOCUMENTS_DIR=\"relative/x\"", nullptr, base + "/home"},     // not a folder path
        {"XDG_DOCUMENTS_DIR=\"$HOME/Papiere\"", "/nowhere/at/all", base + "/home/Papiere"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        userDirs(c.line);
        ScopedEnv env("XDG_DOCUMENTS_DIR", c.env);
        EXPECT_EQ(DocumentsDir(), c.expected);
    }
    ScopedEnv env("XDG_DOCUMENTS_DIR", (base + "/own").c_str());
    EXPECT_EQ(DocumentsDir(), base + "/own");
    EXPECT_FALSE(fs::exists(base + "/home/Missing"));  // never made
}

TEST(Paths, NothingIsCreatedUntilAskedFor) {
    // A program that loads the library and does nothing else leaves a fresh home empty.
    corvane::testing::ScopedHome home;
    ProcessOptions wait;
    wait.wait = true;
    ProcessResult r = StartProcess(ProgramPath(), {"--gtest_list_tests"}, wait);
    ASSERT_TRUE(r.started) << r.error;
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(fs::is_empty(home.path()));
}

TEST(Paths, WorkFolderIsPrivateAndDistinctPerProcess) {
    corvane::testing::ScopedHome home;
    std::string mine = WorkDir();
    ASSERT_FALSE(mine.empty());
    EXPECT_EQ(WorkDir(), mine);  // stable within the process
    EXPECT_EQ(ModeOf(mine), 0700u);
    EXPECT_EQ(ModeOf(PathFolder(mine)), 0700u);

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::string child = WorkDir();
        ssize_t n = write(fds[1], child.data(), child.size());
        _exit(n == ssize_t(child.size()) ? 0 : 1);
    }
    close(fds[1]);
    std::string child;
    char buf[512];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) child.append(buf, std::size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(PathFileName(child), "~Temp");
    EXPECT_NE(child, mine);
    EXPECT_TRUE(fs::is_directory(child));
    EXPECT_TRUE(fs::is_directory(mine));  // the child's folder did not replace ours

    // Ending the work folder removes it with its contents; asking again makes a new one.
    { std::ofstream(mine + "/tmp.wy") << "x"; }
    RemoveWorkDir();
    EXPECT_FALSE(fs::exists(PathFolder(mine)));
    std::string again = WorkDir();
    EXPECT_TRUE(fs::is_directory(again));
    EXPECT_NE(again, mine);
}
