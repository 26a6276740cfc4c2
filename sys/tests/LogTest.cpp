/*
 * Exercises CLog by writing through it into a temporary home and checking what lands on disk. The
 * tests create ScopedHome before the log, choose a file and a level with SetLog, then write with
 * PutLog. For content checks, Lines splits the raw bytes at CRLF, IsStamp judges the 23-character
 * time stamp and Tail returns what follows it. SetLog itself writes a line that holds just a
 * stamp, so messages start at index 1.
 */
#include "sys/Log.h"

#include "sys/tests/ConfigTestUtil.h"
#include "testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;
using hemrin_test::ReadBytes;

namespace {

// The file's lines, each with its "\r\n" checked and removed.
std::vector<std::string> Lines(const fs::path& p) {
    std::string all = ReadBytes(p);
    std::vector<std::string> out;
    std::size_t pos = 0, nl;
    while ((nl = all.find("\r\n", pos)) != std::string::npos) {
        out.push_back(all.substr(pos, nl - pos));
        pos = nl + 2;
    }
    // After the loop pos is just past the last CRLF, so it equals the size when the file ends in
    // one or is empty.
    EXPECT_EQ(pos, all.size()) << "text after the last CRLF";
    return out;
}

// "2024/05/01 13:04:05.123": digits where the pattern has 'd'.
bool IsStamp(const std::string& s) {
    const std::string pattern = "dddd/dd/dd dd:dd:dd.ddd";
    if (s.size() != pattern.size()) return false;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (pattern[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(s[i])) : s[i] != pattern[i]) return false;
    return true;
}

// The stamp takes 23 characters and a space follows it, so the message starts at 24; a line with a
// stamp alone gives an empty string.
std::string Tail(const std::string& line) { return line.size() > 24 ? line.substr(24) : ""; }

TEST(Log, LineFormatAndLevelFilter) {
    corvane::testing::ScopedHome home;
    CLog log;
    log.PutLog(0, "T", "before SetLog");
    EXPECT_FALSE(fs::exists(home.path() / "state" / "test.log"));

    log.SetLog("test.log", 3);
    EXPECT_EQ(log.GetLogPath(), (home.path() / "state" / "test.log").string());
    // A message passes when its level is at most the one set: 3 is written and 4 is dropped, which
    // leaves three messages after the opening line.
    log.PutLog(3, "Net", "equal level");
    log.PutLog(4, "Net", "greater level");
    log.PutLog(0, CString("Tag"), CString("two\r\nlines"));
    log.PutLog(2, "中文", "灯");

    auto lines = Lines(home.path() / "state" / "test.log");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(IsStamp(lines[0])) << lines[0];
    std::time_t now = std::time(nullptr);
    std::tm t {};
    localtime_r(&now, &t);
    EXPECT_EQ(lines[0].substr(0, 4), std::to_string(t.tm_year + 1900));
    for (std::size_t i = 1; i < lines.size(); ++i) {
        EXPECT_TRUE(IsStamp(lines[i].substr(0, 23))) << lines[i];
        EXPECT_EQ(lines[i][23], ' ');
    }
    EXPECT_EQ(Tail(lines[1]), "W [Net] equal level");
    // CR and LF each turn into a space, so a message cannot break the line structure.
    EXPECT_EQ(Tail(lines[2]), "A [Tag] two  lines");
    EXPECT_EQ(Tail(lines[3]), "I [\xd6\xd0\xce\xc4] \xb5\xc6");  // GB18030 on disk
}

TEST(Log, LevelLetters) {
    corvane::testing::ScopedHome home;
    CLog log;
    log.SetLog("levels.log", 9);
    // With the limit at 9, level 10 is dropped; 7 passes but has no letter and gets a space.
    for (int level : {0, 1, 2, 3, 4, 7, 10}) log.PutLog(level, "t", "x");
    auto lines = Lines(home.path() / "state" / "levels.log");
    ASSERT_EQ(lines.size(), 7u);
    const char* letters = "ADIWE ";
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Tail(lines[std::size_t(i) + 1]), std::string(1, letters[i]) + " [t] x");

    log.SetLog("levels.log", -1);  // truncates and starts again
    // 0 is greater than -1, so even the lowest lettered level is filtered out here.
    log.PutLog(0, "t", "dropped");
    log.PutLog(-1, "t", "negative");
    lines = Lines(home.path() / "state" / "levels.log");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(IsStamp(lines[0]));
    EXPECT_EQ(Tail(lines[1]), "  [t] negative");
}

TEST(Log, OverlongNameDropsLinesQuietly) {
    corvane::testing::ScopedHome home;
    CLog log;
    std::string name(600, 'n');  // longer than a file name may be: the lines are dropped quietly
    log.SetLog(name.c_str(), 4);
    log.PutLog(1, "t", "x");
    EXPECT_EQ(log.GetLogPath().size(), (home.path() / "state").string().size() + 1 + 600);
    CLog copy = log;
    EXPECT_EQ(copy.GetLogPath(), log.GetLogPath());
    EXPECT_TRUE(fs::is_empty(home.path() / "state"));
}

} // namespace
