/*
 * Builds each log entry as one UTF-8 line and hands it to WriteLine, which converts it to GB18030
 * and opens and closes the file around every write, so no handle stays open between calls.
 */
#include "sys/Log.h"

#include "platform/Paths.h"
#include "platform/TextEncoding.h"

#include <chrono>
#include <cstdio>
#include <ctime>

CLog cLog;

namespace {

std::string TimeStamp() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t secs = system_clock::to_time_t(now);
    int ms = int(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    // The remainder takes the sign of the count, so a clock before 1970 could give -250, which
    // becomes 750 and fits the three digits.
    if (ms < 0) ms += 1000;
    std::tm t {};
    localtime_r(&secs, &t);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d.%03d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec, ms);
    return buf;
}

char LevelLetter(int level) {
    switch (level) {
    case 0: return 'A';
    case 1: return 'D';
    case 2: return 'I';
    case 3: return 'W';
    case 4: return 'E';
    default: return ' ';
    }
}

// Replaces byte for byte, so a CRLF pair becomes two blanks.
void OneLine(std::string& s) {
    for (char& c : s)
        if (c == '\r' || c == '\n') c = ' ';
}

bool WriteLine(const std::string& path, const char* mode, const std::string& utf8) {
    std::string bytes = platform::ToGB18030(utf8);
    std::FILE* f = std::fopen(path.c_str(), mode);
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed even after a short write; it also flushes, so
    // its failure counts.
    return std::fclose(f) == 0 && ok;
}

} // namespace

void CLog::SetLog(const char* fileName, int level) {
    logPath = platform::PathJoin(platform::StateDir(), fileName ? fileName : "");
    maxLevel = level;
    WriteLine(logPath, "wb", TimeStamp() + "\r\n");
}

void CLog::PutLog(int level, const char* tag, const char* text) {
    // With maxLevel 2, levels 0 to 2 are written and 3 and 4 dropped.
    if (logPath.empty() || level > maxLevel) return;
    std::string t = tag ? tag : "";
    std::string m = text ? text : "";
    // Cleaned before assembly, so the entry's own CRLF survives.
    OneLine(t);
    OneLine(m);
    std::string line = TimeStamp();
    line += ' ';
    line += LevelLetter(level);
    line += " [";
    line += t;
    line += "] ";
    line += m;
    line += "\r\n";
    WriteLine(logPath, "ab", line);
}

void CLog::PutLog(int level, const CString& tag, const CString& text) {
    PutLog(level, tag.GetString(), text.GetString());
}
