#pragma once
// CLog: a plain-text log, one time-stamped line per entry with a level letter, a tag and the text.
// The file lives in the per-user state folder (platform::StateDir(), which honours CORVANE_HOME); it is
// created by SetLog, never at construction. Lines end with CRLF and their text is GB18030 on disk.
#include "platform/CString.h"

#include <string>

class CLog {
public:
    CLog() = default;
    CLog(const CLog&) = default;
    CLog& operator=(const CLog&) = default;
    ~CLog() = default;

    // Opens the log: the file is created or truncated and starts with the current date and time.
    // Entries whose level is greater than maxLevel are dropped.
    void SetLog(const char* fileName, int maxLevel);

    // One entry, appended at once. Nothing happens before SetLog. Line breaks in the tag or the text
    // become blanks, so an entry stays one line.
    void PutLog(int level, const char* tag, const char* text);
    void PutLog(int level, const CString& tag, const CString& text);

    // Empty while the log is not open.
    const std::string& GetLogPath() const { return logPath; }

private:
    std::string logPath;
    int maxLevel = 0;
};

extern CLog cLog;
