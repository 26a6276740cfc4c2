#include "platform/FileFind.h"
#include "testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Found {
    std::string name;
    bool dir;
};

std::vector<Found> List(const std::string& pattern) {
    std::vector<Found> out;
    CFileFind ff;
    BOOL more = ff.FindFile(pattern.c_str());
    while (more) {
        more = ff.FindNextFile();
        out.push_back({std::string(ff.GetFileName()), ff.IsDirectory() != FALSE});
    }
    return out;
}

std::vector<std::string> Names(const std::vector<Found>& found) {
    std::vector<std::string> out;
    for (const auto& f : found) out.push_back(f.name);
    return out;
}

class FileFindTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = home.path() / "Pics";
        fs::create_directories(dir / "sub");
        fs::create_directories(dir / ".svn");
        for (const char* name : {"b.PNG", "a.png", "c.txt", "noext", "d.png.bak"}) std::ofstream(dir / name) << name;
    }
    corvane::testing::ScopedHome home;
    fs::path dir;
};

} // namespace

TEST_F(FileFindTest, WildcardListingIsSortedAndIgnoresCase) {
    // The code builds patterns with backslashes.
    std::string folder = dir.string();
    EXPECT_EQ(Names(List(folder + "\\*.png")), (std::vector<std::string>{"a.png", "b.PNG"}));
    EXPECT_EQ(Names(List(folder + "/*.*")),
              (std::vector<std::string>{".", "..", ".svn", "a.png", "b.PNG", "c.txt", "d.png.bak", "noext", "sub"}));
    EXPECT_EQ(Names(List(folder + "/?.txt")), (std::vector<std::string>{"c.txt"}));
    EXPECT_TRUE(List(folder + "/*.jpg").empty());
    EXPECT_TRUE(List(folder + "/missing/*.*").empty());
}

TEST_F(FileFindTest, EntriesTellDotsFoldersAndPaths) {
    CFileFind ff;
    ASSERT_TRUE(ff.FindFile((dir.string() + "\\*.*").c_str()));
    int dots = 0, dirs = 0, files = 0;
    BOOL more = TRUE;
    while (more) {
        more = ff.FindNextFile();
        if (ff.IsDots()) { ++dots; continue; }
        if (ff.IsDirectory()) ++dirs; else ++files;
        EXPECT_EQ(std::string(ff.GetFilePath()), (dir / std::string(ff.GetFileName())).string());
    }
    EXPECT_EQ(dots, 2);
    EXPECT_EQ(dirs, 2);
    EXPECT_EQ(files, 5);
    // The last entry stays current after the listing ends.
    EXPECT_EQ(std::string(ff.GetFileName()), "sub");
    EXPECT_EQ(std::string(ff.GetRoot()), dir.string());
}

TEST_F(FileFindTest, ExactNameChecksExistence) {
    CFileFind ff;
    ASSERT_TRUE(ff.FindFile((dir.string() + "\\a.png").c_str()));
    EXPECT_FALSE(ff.FindNextFile());
    EXPECT_EQ(std::string(ff.GetFileName()), "a.png");
    EXPECT_EQ(std::string(ff.GetFileTitle()), "a");
    EXPECT_EQ(ff.GetLength(), 5u);
    EXPECT_FALSE(ff.IsDirectory());
    EXPECT_FALSE(ff.FindFile((dir.string() + "/A.PNG").c_str()));  // an exact name is the file system's
    EXPECT_FALSE(ff.FindFile((dir.string() + "/nothing").c_str()));
}

TEST(WildcardMatch, Rules) {
    struct Case { const char* pattern; const char* name; bool match; } cases[] = {
        {"*.*", "noext", true}, {"*", ".", true}, {"*.png", "A.PNG", true}, {"*.png", "a.png.bak", false},
        {"a*b*c", "aXbYbZc", true}, {"a*b*c", "aXbYbZ", false}, {"?", "", false}, {"??", "ab", true},
        {"*.png", ".", false}, {"*.*", "..", true}, {"", "", true}, {"*a", "bbbba", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " ~ " << c.name;
}
