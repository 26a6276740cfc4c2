#include "platform/RecentFileList.h"

#include "platform/Paths.h"
#include "platform/Settings.h"

#include <algorithm>
#include <cstdio>

CRecentFileList::CRecentFileList(const char* section, const char* entryFormat, int size)
    : m_section(section), m_entryFormat(entryFormat), m_size(std::max(size, 0)) {}

CString CRecentFileList::EntryName(int index) const {
    char name[64];
    std::snprintf(name, sizeof name, m_entryFormat.GetString(), index + 1);
    return CString(name);
}

void CRecentFileList::Add(const CString& path) {
    if (path.IsEmpty() || m_size == 0) return;
    std::erase(m_files, path);
    m_files.insert(m_files.begin(), path);
    if (int(m_files.size()) > m_size) m_files.resize(std::size_t(m_size));
}

void CRecentFileList::Remove(int index) {
    if (index >= 0 && index < GetCount()) m_files.erase(m_files.begin() + index);
}

void CRecentFileList::ReadList() {
    m_files.clear();
    for (int i = 0; i < m_size; ++i) {
        CString path = platform::GetProfileString(m_section.GetString(), EntryName(i).GetString(), "");
        if (!path.IsEmpty() && std::find(m_files.begin(), m_files.end(), path) == m_files.end()) m_files.push_back(path);
    }
}

bool CRecentFileList::WriteList() const {
    bool ok = true;
    for (int i = 0; i < m_size; ++i) {
        const char* value = i < GetCount() ? m_files[std::size_t(i)].GetString() : nullptr;
        if (!value && !platform::GetProfileString(m_section.GetString(), EntryName(i).GetString(), nullptr).GetLength()) continue;
        ok = platform::WriteProfileString(m_section.GetString(), EntryName(i).GetString(), value) && ok;
    }
    return ok;
}

CString CRecentFileList::GetMenuText(int index) const {
    if (index < 0 || index >= GetCount()) return CString();
    return CString(("&" + std::to_string(index + 1) + " " + platform::PathFileName(m_files[std::size_t(index)].str())).c_str());
}
