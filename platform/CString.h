#pragma once
// CString: the MFC-like string the rest of the code is written against. It holds UTF-8 in memory;
// where a file format stores a text, the writer converts it with TextEncoding.h (or
// qorb/DiskText.h). Lengths, positions and counts are in bytes, as the original's were for its
// multi-byte texts. Case changes (MakeLower, MakeUpper, CompareNoCase) touch ASCII letters only, so a
// UTF-8 sequence never changes.
//
// Unlike MFC's, this CString is not layout-compatible with a char pointer: never pass a CString itself
// to a printf-like "%s"; pass GetString() or a cast to const char* (the compiler's format check warns).
#include <compare>
#include <cstddef>
#include <string>
#include <string_view>

class CString {
public:
    CString() = default;
    CString(const char* s) : m_s(s ? s : "") {}
    CString(const char* s, int n) : m_s(s ? std::string(s, n > 0 ? std::size_t(n) : 0) : std::string()) {}
    explicit CString(char ch, int repeat = 1) : m_s(repeat > 0 ? std::size_t(repeat) : 0, ch) {}
    CString(std::string s) : m_s(std::move(s)) {}
    explicit CString(std::string_view s) : m_s(s) {}
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    CString& operator=(const char* s) { m_s = s ? s : ""; return *this; }
    CString& operator=(char ch) { m_s.assign(1, ch); return *this; }
    CString& operator=(const std::string& s) { m_s = s; return *this; }
    CString& operator=(std::string_view s) { m_s = s; return *this; }

    // Length in bytes; a Chinese character takes 3 bytes in UTF-8.
    int GetLength() const { return int(m_s.size()); }
    bool IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }
    char GetAt(int i) const { return m_s[std::size_t(i)]; }
    void SetAt(int i, char ch) { m_s[std::size_t(i)] = ch; }
    char operator[](int i) const { return m_s[std::size_t(i)]; }

    operator const char*() const { return m_s.c_str(); }
    const char* GetString() const { return m_s.c_str(); }
    const std::string& str() const { return m_s; }
    std::string_view view() const { return m_s; }

    // printf-style formatting (replaces the contents); AppendFormat appends.
    void Format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    void AppendFormat(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

    CString& operator+=(const CString& s) { m_s += s.m_s; return *this; }
    CString& operator+=(const char* s) { if (s) m_s += s; return *this; }
    CString& operator+=(char ch) { m_s += ch; return *this; }
    CString& operator+=(std::string_view s) { m_s += s; return *this; }
    void Append(const char* s) { *this += s; }
    void AppendChar(char ch) { m_s += ch; }

    // Exact byte comparison: < 0, 0, > 0 as strcmp.
    int Compare(const char* s) const;
    int CompareNoCase(const char* s) const;

    CString Left(int n) const;
    CString Mid(int first) const;
    CString Mid(int first, int n) const;
    CString Right(int n) const;
    CString SpanIncluding(const char* set) const;
    CString SpanExcluding(const char* set) const;

    // -1 when not found; a start beyond the end finds nothing.
    int Find(char ch, int start = 0) const;
    int Find(const char* sub, int start = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const char* set) const;

    CString& MakeLower();
    CString& MakeUpper();
    CString& MakeReverse();  // bytes, as MFC's multi-byte build without DBCS awareness

    // Number of replacements; an empty old text replaces nothing.
    int Replace(char oldCh, char newCh);
    int Replace(const char* oldText, const char* newText);
    int Remove(char ch);
    // New length; an index past the end appends.
    int Insert(int index, char ch);
    int Insert(int index, const char* s);
    int Delete(int index, int count = 1);

    // Without an argument: blanks, tabs, carriage returns, line feeds, vertical tabs, form feeds.
    CString& TrimLeft();
    CString& TrimLeft(char ch);
    CString& TrimLeft(const char* set);
    CString& TrimRight();
    CString& TrimRight(char ch);
    CString& TrimRight(const char* set);
    CString& Trim() { TrimRight(); return TrimLeft(); }
    CString& Trim(char ch) { TrimRight(ch); return TrimLeft(ch); }
    CString& Trim(const char* set) { TrimRight(set); return TrimLeft(set); }

    // The next token after *start delimited by any of set; *start moves past it, -1 when none is left.
    CString Tokenize(const char* set, int& start) const;

    // Writable access, MFC style: GetBuffer(n) makes room for at least n bytes (the contents kept, the
    // rest zero); ReleaseBuffer(-1) takes the length up to the first zero byte, ReleaseBuffer(n) sets it.
    char* GetBuffer(int minLength = 0);
    char* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

    friend bool operator==(const CString& a, const CString& b) { return a.m_s == b.m_s; }
    friend bool operator==(const CString& a, const char* b) { return a.m_s == (b ? b : ""); }
    friend std::strong_ordering operator<=>(const CString& a, const CString& b) { return a.m_s <=> b.m_s; }
    friend std::strong_ordering operator<=>(const CString& a, const char* b) {
        return a.m_s <=> std::string_view(b ? b : "");
    }

    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_s + b.m_s); }
    friend CString operator+(const CString& a, const char* b) { CString r(a); r += b; return r; }
    friend CString operator+(const char* a, const CString& b) { CString r(a); r += b; return r; }
    friend CString operator+(const CString& a, char b) { CString r(a); r += b; return r; }
    friend CString operator+(char a, const CString& b) { CString r(a); r += b; return r; }

private:
    std::string m_s;
};

using LPCTSTR = const char*;
