// Replacing a file whole keeps what the user set on it: where a link points, the mode and the group;
// a new file gets the mode the umask gives, as any file a program creates.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "sys/ReplaceFile.h"
#include "testsupport/PermissionChecks.h"
#include "testsupport/TestHome.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct stat StatOf(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st;
}

// A group of this user other than the one new files get, or -1 when there is none to give.
gid_t OtherGroup() {
    if (::geteuid() == 0) return ::getegid() == 1 ? 2 : 1;
    gid_t groups[64];
    int n = ::getgroups(64, groups);
    for (int i = 0; i < n; ++i)
        if (groups[i] != ::getegid()) return groups[i];
    return gid_t(-1);
}

class UmaskScope {
public:
    explicit UmaskScope(mode_t mask) : old_(::umask(mask)) {}
    ~UmaskScope() { ::umask(old_); }

private:
    mode_t old_;
};

}  // namespace

TEST(ReplaceFile, NewFilesFollowTheUmask) {
    corvane::testing::ScopedHome home;
    for (mode_t mask : {mode_t(022), mode_t(077), mode_t(002)}) {
        SCOPED_TRACE(mask);
        UmaskScope scope(mask);
        const fs::path p = home.path() / ("new" + std::to_string(mask));
        ASSERT_TRUE(hemrin::ReplaceFileContents(p.string(), "x"));
        EXPECT_EQ(StatOf(p).st_mode & 0777, 0666 & ~mask);
    }
}

TEST(ReplaceFile, KeepsTheLinkTheModeAndTheGroupOfTheFileReplaced) {
    corvane::testing::ScopedHome home;
    const fs::path real = home.path() / "sub" / "real.dxf";
    fs::create_directories(real.parent_path());
    ASSERT_TRUE(hemrin::ReplaceFileContents(real.string(), "old"));
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    const gid_t group = OtherGroup();
    if (group != gid_t(-1)) {
        ASSERT_EQ(::chown(real.c_str(), uid_t(-1), group), 0);
    }
    // A relative link, and a link to that link.
    fs::create_symlink("sub/real.dxf", home.path() / "link.dxf");
    fs::create_symlink(home.path() / "link.dxf", home.path() / "link2.dxf");
    int round = 0;
    for (const char* name : {"link2.dxf", "link.dxf", "sub/real.dxf"}) {
        SCOPED_TRACE(name);
        const std::string bytes = "new " + std::to_string(round++);
        ASSERT_TRUE(hemrin::ReplaceFileContents((home.path() / name).string(), bytes));
        EXPECT_TRUE(fs::is_symlink(home.path() / "link.dxf"));
        EXPECT_TRUE(fs::is_symlink(home.path() / "link2.dxf"));
        EXPECT_EQ(ReadAll(real), bytes);
        const struct stat st = StatOf(real);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        if (group != gid_t(-1)) {
            EXPECT_EQ(st.st_gid, group);
        }
    }
    // A link to a file that is not there yet: the file appears where it points.
    fs::create_symlink("sub/later.dxf", home.path() / "dangling.dxf");
    ASSERT_TRUE(hemrin::ReplaceFileContents((home.path() / "dangling.dxf").string(), "later"));
    EXPECT_TRUE(fs::is_symlink(home.path() / "dangling.dxf"));
    EXPECT_EQ(ReadAll(home.path() / "sub" / "later.dxf"), "later");
    // No temporary file is left anywhere.
    int files = 0;
    for (auto& e : fs::recursive_directory_iterator(home.path())) files += e.is_regular_file() && !e.is_symlink();
    EXPECT_EQ(files, 2);
}

// A file the user may not write (someone else's, read-only) is not replaced, though the folder would
// let the rename through; another name in the folder is written as ever.
TEST(ReplaceFile, RefusesAFileTheUserMayNotWrite) {
    corvane::testing::ScopedHome home;
    const fs::path theirs = home.path() / "theirs.plt";
    ASSERT_TRUE(hemrin::ReplaceFileContents(theirs.string(), "theirs"));
    ASSERT_EQ(::chmod(theirs.c_str(), 0444), 0);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    }
    corvane::testing::PermissionChecks checks;
    std::string reason;
    EXPECT_FALSE(hemrin::MayReplace(theirs.string(), &reason));
    EXPECT_EQ(reason, "没有写入该文件的权限");
    reason.clear();
    EXPECT_FALSE(hemrin::ReplaceFileContents(theirs.string(), "ours", &reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(ReadAll(theirs), "theirs");
    EXPECT_EQ(StatOf(theirs).st_mode & 07777, 0444u);
    EXPECT_TRUE(hemrin::MayReplace((home.path() / "new.plt").string()));
    EXPECT_TRUE(hemrin::ReplaceFileContents((home.path() / "new.plt").string(), "ours"));
    int files = 0;
    for (auto& e : fs::directory_iterator(home.path())) files += e.is_regular_file();
    EXPECT_EQ(files, 2);
}

// A pipe or a device is never read as a file: the read is refused at once.
TEST(ReplaceFile, ReadsOnlyRegularFiles) {
    corvane::testing::ScopedHome home;
    const fs::path pipe = home.path() / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::string bytes;
    bool missing = true;
    for (const std::string& p : {pipe.string(), std::string("/dev/zero"), home.path().string()}) {
        SCOPED_TRACE(p);
        EXPECT_FALSE(hemrin::ReadFileContents(p, bytes, missing));
        EXPECT_FALSE(missing);
    }
    EXPECT_FALSE(hemrin::ReadFileContents((home.path() / "none").string(), bytes, missing));
    EXPECT_TRUE(missing);
}
