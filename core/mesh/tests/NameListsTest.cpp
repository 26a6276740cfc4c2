/*
 * Checks three text-facing helpers: the category and part list file, the folder scan for
 * subfolders and pictures, and the parser for face lines of OBJ files. The file tests work under a
 * ScopedHome path and compare raw bytes, because line ends and text encoding are part of the
 * format. Many calls reuse output lists that already hold entries, which shows whether a function
 * clears them, replaces them or leaves them alone on failure.
 */
#include "core/mesh/NameLists.h"
#include "testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using qorb::cvector;
using qorb::IntVec3;

namespace {
std::vector<std::string> Names(const cvector<CString>& v) {
    std::vector<std::string> out;
    for (const CString& s : v) out.push_back(s.str());
    return out;
}
void WriteFile(const std::string& path, const std::string& bytes) {
    // Binary mode keeps the line ends as given. The temporary stream closes at the end of the
    // statement, so the bytes are in the file before the tested code opens it.
    std::ofstream(path, std::ios::binary) << bytes;
}
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
// Takes only the first n entries, since the parser's return value, not the list's size, tells how
// many triangles are valid.
std::vector<std::vector<int>> Tris(const cvector<IntVec3>& t, int n) {
    std::vector<std::vector<int>> out;
    for (int i = 0; i < n; ++i) out.push_back({t[i].x, t[i].y, t[i].z});
    return out;
}
} // namespace

TEST(NameLists, ListFileRoundTripAndReadingRules) {
    corvane::testing::ScopedHome home;
    const std::string path = (std::filesystem::path(home.path()) / "list.txt").string();
    cvector<CString> cats, parts;
    cats.push_back(CString("Head"));
    cats.push_back(CString("身体"));
    ASSERT_TRUE(UpdateCategoryAndPartName(path.c_str(), cats, parts));
    // The Chinese name is stored in GBK, two bytes per character, and the PARTLIST heading is
    // written even with no parts.
    EXPECT_EQ(ReadFile(path), "CATEGORYLIST\r\nHead\r\n\xC9\xED\xCC\xE5\r\nPARTLIST\r\n");
    cvector<CString> c2, p2;
    ASSERT_TRUE(GetCategoryAndPartName(path.c_str(), c2, p2));
    EXPECT_EQ(Names(c2), (std::vector<std::string>{"Head", "身体"}));
    EXPECT_TRUE(p2.empty());

    struct Case {
        std::string file;
        std::vector<std::string> cats, parts;
    };
    // A line is read in pieces of at most 199 characters, so 250 come back as two names of 199 and
    // 51.
    const std::string longName(250, 'a');
    // Names before the first heading are dropped, the headings may come in either order, an empty
    // line counts as an empty name, and a bare newline also ends a line.
    const Case cases[] = {
        {"Lost\r\nCATEGORYLIST\r\nA\r\n", {"A"}, {}},
        {"PARTLIST\r\nArm\r\nCATEGORYLIST\r\nLeg\r\n", {"Leg"}, {"Arm"}},
        {"CATEGORYLIST\r\nA\r\n\r\nB\r\nPARTLIST\r\n", {"A", "", "B"}, {}},
        {"CATEGORYLIST\r\n" + longName + "\r\n", {std::string(199, 'a'), std::string(51, 'a')}, {}},
        {"CATEGORYLIST\nunix\n", {"unix"}, {}},
    };
    for (const Case& c : cases) {
        WriteFile(path, c.file);
        // The lists still hold the names of the previous case, so a match also proves that reading
        // replaces them.
        ASSERT_TRUE(GetCategoryAndPartName(path.c_str(), c2, p2));
        EXPECT_EQ(Names(c2), c.cats) << c.file;
        EXPECT_EQ(Names(p2), c.parts) << c.file;
    }

    // Names that would read back differently are refused and the old file stays.
    WriteFile(path, "CATEGORYLIST\r\nKeep\r\n");
    // A line break would split the name in two, and a name that starts with a heading word would
    // be taken for the heading.
    for (const char* bad : {"two\nlines", "PARTLIST of arms", "cr\rhere"}) {
        cvector<CString> b;
        b.push_back(CString(bad));
        EXPECT_FALSE(UpdateCategoryAndPartName(path.c_str(), b, parts)) << bad;
    }
    EXPECT_EQ(ReadFile(path), "CATEGORYLIST\r\nKeep\r\n");
    cvector<CString> untouched;
    untouched.push_back(CString("x"));
    // A file that cannot be opened leaves the category list as it was.
    EXPECT_FALSE(GetCategoryAndPartName((path + ".missing").c_str(), untouched, p2));
    EXPECT_EQ(untouched.size(), 1u);
    // Missing folders are not created; the write fails.
    EXPECT_FALSE(UpdateCategoryAndPartName((home.path() / "no/such/dir/l.txt").string().c_str(), cats, parts));
}

TEST(NameLists, SubFoldersAndPictures) {
    corvane::testing::ScopedHome home;
    namespace fs = std::filesystem;
    fs::path root = fs::path(home.path()) / "lib";
    fs::create_directories(root / "a");
    // Folders such as .svn must not show up among the subfolders.
    fs::create_directories(root / ".svn");
    WriteFile((root / "pic.PNG").string(), "x");
    // The extension must be the last one, so .png in the middle of a name does not count, while
    // the case of the letters does not matter.
    WriteFile((root / "x.png.bak").string(), "x");
    cvector<CString> subs, pics;
    subs.push_back(CString("stale"));
    GetSubFolder(CString(root.string()), subs, pics);
    EXPECT_EQ(Names(subs), (std::vector<std::string>{"a"}));
    EXPECT_EQ(Names(pics), (std::vector<std::string>{"pic.PNG"}));
    // A missing folder empties both lists, unlike a missing list file, which keeps the old
    // entries.
    GetSubFolder(CString((root / "none").string()), subs, pics);
    EXPECT_TRUE(subs.empty() && pics.empty());
}

TEST(ObjFaceLine, Table) {
    struct Case {
        const char* line;
        std::vector<std::vector<int>> tris;
    };
    // Only the number before the first slash is used. A polygon is split into a fan from its first
    // corner, so 1 2 3 4 gives (1, 2, 3) and (1, 3, 4). Of the fan for 1 2 2 3, the triangle (1,
    // 2, 2) is dropped. Parsing ends with the line, and one bad index refuses the whole face.
    const Case cases[] = {
        {"f 1 2 3", {{1, 2, 3}}},
        {"f 1/4/7 2/5/8 3/6/9 4/1/1", {{1, 2, 3}, {1, 3, 4}}},
        {"f 1//7 2//8 3//9\n", {{1, 2, 3}}},
        {"f 1 2 2 3", {{1, 2, 3}}},
        {"f\t5\t6\t7\r\n", {{5, 6, 7}}},
        {"f  1 2 3", {{1, 2, 3}}},
        {"f 1 2 3 \n f 9 9 9", {{1, 2, 3}}},
        {"f1 2 3", {}},
        {"f 1 2", {}},
        {"f 12345678901 2 3", {}},      // 11 characters, beyond 32 bits
        {"f 123456789012 2 3", {}},     // 12 characters
        {"f -1 2 3", {}},               // relative, no vertex count known
        {"f 0 1 2", {}},
        {"f a b c", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        // The entry of sevens is a marker: a refused line must not touch it.
        cvector<IntVec3> tris(1u, IntVec3(7, 7, 7));
        int n = GetFaceNumber(c.line, tris);
        EXPECT_EQ(n, int(c.tris.size())) << c.line;
        if (n > 0) EXPECT_EQ(Tris(tris, n), c.tris) << c.line;
        else EXPECT_EQ(tris[0].x, 7) << c.line;  // left unchanged
    }
}

TEST(ObjFaceLine, CheckedFormResolvesRelativeAndRefusesOutOfRange) {
    cvector<IntVec3> tris;
    std::string err;
    // Negative indices count back from the end: with 10 vertices, -3 becomes 10 + 1 - 3 = 8.
    EXPECT_EQ(GetFaceNumber("f -3 -2 -1", tris, 10, &err), 1);
    EXPECT_EQ(Tris(tris, 1), (std::vector<std::vector<int>>{{8, 9, 10}}));
    EXPECT_TRUE(err.empty());
    EXPECT_EQ(GetFaceNumber("f 1 2 11", tris, 10, &err), 0);
    EXPECT_NE(err.find("beyond"), std::string::npos) << err;
    // One step too far back: 10 + 1 - 11 = 0, and indices start at 1.
    EXPECT_EQ(GetFaceNumber("f -11 1 2", tris, 10, &err), 0);
    EXPECT_NE(err.find("before the first"), std::string::npos) << err;
    // Eleven characters are enough for any 32-bit number with its sign, so a twelfth is refused by
    // length even with the largest vertex counts.
    EXPECT_EQ(GetFaceNumber("f 123456789012 1 2", tris, INT_MAX - 1, &err), 0);
    EXPECT_NE(err.find("longer than 11"), std::string::npos) << err;
    EXPECT_EQ(GetFaceNumber("f x 1 2", tris, 10, &err), 0);
    EXPECT_NE(err.find("not a number"), std::string::npos) << err;
}
