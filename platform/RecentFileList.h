#pragma once
// The most-recently-used file list of the application profile (platform/Settings.h): entries
// "File1".."FileN" of one profile section, newest first. A path is kept once, compared as written.
#include "platform/CString.h"

#include <vector>

class CRecentFileList {
public:
    CRecentFileList(const char* section, const char* entryFormat, int size);

    int GetSize() const { return m_size; }
    int GetCount() const { return int(m_files.size()); }
    const CString& operator[](int index) const { return m_files[std::size_t(index)]; }

    // Moves or inserts path at the head; the oldest entry falls off a full list.
    void Add(const CString& path);
    void Remove(int index);
    // The list as the profile holds it (empty and missing entries are skipped).
    void ReadList();
    // Writes every entry, removing those beyond the current count.
    bool WriteList() const;
    // The text of a menu item: "&1 name" with the file's name only.
    CString GetMenuText(int index) const;

private:
    CString EntryName(int index) const;
    CString m_section;
    CString m_entryFormat;
    int m_size;
    std::vector<CString> m_files;
};
