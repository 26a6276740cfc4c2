#include "platform/CString.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

const char* const kBlanks = " \t\r\n\v\f";

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

void appendV(std::string& out, const char* fmt, va_list args) {
    if (!fmt) return;
    char small[256];
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0) return;
    if (std::size_t(n) < sizeof small) {
        out.append(small, std::size_t(n));
        return;
    }
    std::size_t old = out.size();
    out.resize(old + std::size_t(n) + 1);
    std::vsnprintf(out.data() + old, std::size_t(n) + 1, fmt, args);
    out.resize(old + std::size_t(n));
}

std::size_t clampIndex(int i, std::size_t size) {
    if (i < 0) return 0;
    return std::min(std::size_t(i), size);
}

}  // namespace

void CString::Format(const char* fmt, ...) {
    std::string out;
    va_list args;
    va_start(args, fmt);
    appendV(out, fmt, args);
    va_end(args);
    m_s = std::move(out);
}

void CString::AppendFormat(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    appendV(m_s, fmt, args);
    va_end(args);
}

int CString::Compare(const char* s) const {
    int r = std::strcmp(m_s.c_str(), s ? s : "");
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CString::CompareNoCase(const char* s) const {
    const char* a = m_s.c_str();
    const char* b = s ? s : "";
    for (;; ++a, ++b) {
        unsigned char ca = static_cast<unsigned char>(lowerAscii(*a));
        unsigned char cb = static_cast<unsigned char>(lowerAscii(*b));
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
}

CString CString::Left(int n) const { return CString(m_s.substr(0, clampIndex(n, m_s.size()))); }

CString CString::Mid(int first) const { return CString(m_s.substr(clampIndex(first, m_s.size()))); }

CString CString::Mid(int first, int n) const {
    std::size_t f = clampIndex(first, m_s.size());
    if (n <= 0) return CString();
    return CString(m_s.substr(f, std::size_t(n)));
}

CString CString::Right(int n) const {
    std::size_t k = clampIndex(n, m_s.size());
    return CString(m_s.substr(m_s.size() - k));
}

CString CString::SpanIncluding(const char* set) const {
    std::size_t n = m_s.find_first_not_of(set ? set : "");
    return CString(m_s.substr(0, n));
}

CString CString::SpanExcluding(const char* set) const {
    std::size_t n = m_s.find_first_of(set ? set : "");
    return CString(m_s.substr(0, n));
}

int CString::Find(char ch, int start) const {
    if (start < 0) start = 0;
    if (std::size_t(start) >= m_s.size()) return -1;
    std::size_t p = m_s.find(ch, std::size_t(start));
    return p == std::string::npos ? -1 : int(p);
}

int CString::Find(const char* sub, int start) const {
    if (!sub) return -1;
    if (start < 0) start = 0;
    if (std::size_t(start) > m_s.size()) return -1;
    std::size_t p = m_s.find(sub, std::size_t(start));
    return p == std::string::npos ? -1 : int(p);
}

int CString::ReverseFind(char ch) const {
    std::size_t p = m_s.rfind(ch);
    return p == std::string::npos ? -1 : int(p);
}

int CString::FindOneOf(const char* set) const {
    if (!set || !*set) return -1;
    std::size_t p = m_s.find_first_of(set);
    return p == std::string::npos ? -1 : int(p);
}

CString& CString::MakeLower() {
    for (char& c : m_s) c = lowerAscii(c);
    return *this;
}

CString& CString::MakeUpper() {
    for (char& c : m_s) c = upperAscii(c);
    return *this;
}

CString& CString::MakeReverse() {
    std::reverse(m_s.begin(), m_s.end());
    return *this;
}

int CString::Replace(char oldCh, char newCh) {
    int n = 0;
    for (char& c : m_s)
        if (c == oldCh) {
            c = newCh;
            ++n;
        }
    return n;
}

int CString::Replace(const char* oldText, const char* newText) {
    if (!oldText || !*oldText) return 0;
    std::string_view from(oldText);
    std::string_view to(newText ? newText : "");
    std::string out;
    int n = 0;
    std::size_t pos = 0;
    for (;;) {
        std::size_t hit = m_s.find(from, pos);
        if (hit == std::string::npos) break;
        out.append(m_s, pos, hit - pos);
        out.append(to);
        pos = hit + from.size();
        ++n;
    }
    if (n == 0) return 0;
    out.append(m_s, pos, std::string::npos);
    m_s = std::move(out);
    return n;
}

int CString::Remove(char ch) {
    std::size_t before = m_s.size();
    m_s.erase(std::remove(m_s.begin(), m_s.end(), ch), m_s.end());
    return int(before - m_s.size());
}

int CString::Insert(int index, char ch) {
    m_s.insert(clampIndex(index, m_s.size()), 1, ch);
    return GetLength();
}

int CString::Insert(int index, const char* s) {
    if (s) m_s.insert(clampIndex(index, m_s.size()), s);
    return GetLength();
}

int CString::Delete(int index, int count) {
    if (index < 0) index = 0;
    if (count > 0 && std::size_t(index) < m_s.size()) m_s.erase(std::size_t(index), std::size_t(count));
    return GetLength();
}

CString& CString::TrimLeft() { return TrimLeft(kBlanks); }

CString& CString::TrimLeft(char ch) {
    std::size_t n = m_s.find_first_not_of(ch);
    m_s.erase(0, n == std::string::npos ? m_s.size() : n);
    return *this;
}

CString& CString::TrimLeft(const char* set) {
    std::size_t n = m_s.find_first_not_of(set ? set : "");
    m_s.erase(0, n == std::string::npos ? m_s.size() : n);
    return *this;
}

CString& CString::TrimRight() { return TrimRight(kBlanks); }

CString& CString::TrimRight(char ch) {
    std::size_t n = m_s.find_last_not_of(ch);
    m_s.erase(n == std::string::npos ? 0 : n + 1);
    return *this;
}

CString& CString::TrimRight(const char* set) {
    std::size_t n = m_s.find_last_not_of(set ? set : "");
    m_s.erase(n == std::string::npos ? 0 : n + 1);
    return *this;
}

CString CString::Tokenize(const char* set, int& start) const {
    if (start < 0 || std::size_t(start) >= m_s.size()) {
        start = -1;
        return CString();
    }
    const char* delims = set ? set : "";
    std::size_t b = m_s.find_first_not_of(delims, std::size_t(start));
    if (b == std::string::npos) {
        start = -1;
        return CString();
    }
    std::size_t e = m_s.find_first_of(delims, b);
    if (e == std::string::npos) e = m_s.size();
    start = int(std::min(e + 1, m_s.size()));
    return CString(m_s.substr(b, e - b));
}

char* CString::GetBuffer(int minLength) {
    if (minLength > 0 && std::size_t(minLength) > m_s.size()) m_s.resize(std::size_t(minLength), '\0');
    return m_s.data();
}

char* CString::GetBufferSetLength(int length) {
    m_s.resize(length > 0 ? std::size_t(length) : 0, '\0');
    return m_s.data();
}

void CString::ReleaseBuffer(int newLength) {
    if (newLength < 0)
        m_s.resize(std::strlen(m_s.c_str()));
    else
        m_s.resize(std::min(std::size_t(newLength), m_s.size()));
}
