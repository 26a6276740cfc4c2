#include "platform/FileFind.h"

#include "platform/Paths.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

namespace platform {

namespace {
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
} // namespace

bool WildcardMatch(std::string_view pattern, std::string_view name) {
    if (pattern == "*.*" || pattern == "*") return true;
    // Greedy match with one backtracking point: the last '*' seen.
    std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

} // namespace platform

BOOL CFileFind::FindFile(const char* pattern) {
    Close();
    std::string pat = pattern && *pattern ? std::string(pattern) : std::string("*.*");
    std::string spec = platform::PathFileName(pat);
    std::size_t cut = pat.find_last_of("/\\");
    m_folder = cut == std::string::npos ? std::string() : platform::NativePath(platform::PathFolder(pat));
    std::string dir = m_folder.empty() ? std::string(".") : m_folder;

    auto add = [&](const std::string& name) {
        struct stat st {};
        std::string full = platform::PathJoin(dir, name);
        Entry e;
        e.name = name;
        if (stat(full.c_str(), &st) == 0) {
            e.directory = S_ISDIR(st.st_mode);
            e.size = e.directory ? 0 : std::uint64_t(st.st_size);
        }
        m_entries.push_back(std::move(e));
    };

    if (spec.find_first_of("*?") == std::string::npos) {
        struct stat st {};
        if (!spec.empty() && stat(platform::PathJoin(dir, spec).c_str(), &st) == 0) add(spec);
    } else if (DIR* d = opendir(dir.c_str())) {
        while (dirent* de = readdir(d)) {
            std::string name = de->d_name;
            if (platform::WildcardMatch(spec, name)) add(name);
        }
        closedir(d);
        std::sort(m_entries.begin(), m_entries.end(),
                  [](const Entry& a, const Entry& b) { return a.name < b.name; });
    }
    return m_entries.empty() ? FALSE : TRUE;
}

BOOL CFileFind::FindNextFile() {
    if (m_next < m_entries.size()) ++m_next;
    return m_next < m_entries.size() ? TRUE : FALSE;
}

void CFileFind::Close() {
    m_entries.clear();
    m_folder.clear();
    m_next = 0;
}

const CFileFind::Entry* CFileFind::Current() const {
    return m_next == 0 || m_next > m_entries.size() ? nullptr : &m_entries[m_next - 1];
}

BOOL CFileFind::IsDots() const {
    const Entry* e = Current();
    return e && (e->name == "." || e->name == "..") ? TRUE : FALSE;
}

BOOL CFileFind::IsDirectory() const {
    const Entry* e = Current();
    return e && e->directory ? TRUE : FALSE;
}

CString CFileFind::GetFileName() const {
    const Entry* e = Current();
    return e ? CString(e->name) : CString();
}

CString CFileFind::GetFilePath() const {
    const Entry* e = Current();
    return e ? CString(platform::PathJoin(m_folder, e->name)) : CString();
}

CString CFileFind::GetFileTitle() const {
    const Entry* e = Current();
    return e ? CString(platform::PathFileTitle(e->name)) : CString();
}

CString CFileFind::GetRoot() const { return CString(m_folder); }

std::uint64_t CFileFind::GetLength() const {
    const Entry* e = Current();
    return e ? e->size : 0;
}
