#pragma once
// CFileFind: lists the entries of one folder that match a pattern, the way the code uses MFC's.
//
//   CFileFind ff;
//   BOOL more = ff.FindFile("folder\\*.png");
//   while (more) { more = ff.FindNextFile(); if (ff.IsDots()) continue; ... }
//
// The pattern is a folder and a file-name pattern split at the last '/' or '\'. '*' and '?' are
// wildcards; "*.*" matches every name, dotted or not. Wildcard patterns compare ASCII letters without
// regard to case, as the Windows file system did; a pattern without wildcards names one entry exactly.
// "." and ".." are listed where the pattern matches them. Entries come sorted by name (byte order), so
// a listing is the same on every run.
#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class CFileFind {
public:
    CFileFind() = default;

    // Starts a listing; TRUE when at least one entry matches. A null pattern means "*.*" in the current
    // folder. The first entry becomes current only after FindNextFile.
    BOOL FindFile(const char* pattern = nullptr);
    // Moves to the next entry; FALSE when this made the last entry current (its data is still valid).
    BOOL FindNextFile();
    void Close();

    BOOL IsDots() const;
    BOOL IsDirectory() const;
    CString GetFileName() const;   // "b.png"
    CString GetFilePath() const;   // folder + '/' + name
    CString GetFileTitle() const;  // the name without its extension
    CString GetRoot() const;       // the folder listed
    std::uint64_t GetLength() const;

private:
    struct Entry {
        std::string name;
        bool directory = false;
        std::uint64_t size = 0;
    };
    const Entry* Current() const;

    std::string m_folder;  // as given, in file-system form; empty for the current folder
    std::vector<Entry> m_entries;
    std::size_t m_next = 0;  // index of the entry the next FindNextFile makes current
};

namespace platform {
// The matching rule of CFileFind: '*' any run, '?' one byte, ASCII case ignored; "*.*" matches all.
bool WildcardMatch(std::string_view pattern, std::string_view name);
} // namespace platform
