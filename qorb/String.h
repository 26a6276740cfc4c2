#pragma once
// qorb::String: the base library's string.
// A value type with deep copy holding UTF-8 in memory; the empty string means "none". len() and the
// indexes count bytes.
//
// Stream forms (the bytes on disk are GB18030, see qorb/DiskText.h):
// - text mode: written as its characters through the text operator; read back as one token (a string
//   with blanks reads back as its first word, an empty string writes nothing);
// - binary mode: the byte length on disk as unsigned long (4 bytes), then the bytes, no terminator;
//   read back checking the length against the bytes that remain.
#include <compare>
#include <cstddef>
#include <string>
#include <string_view>

namespace qorb {

class CStreamBaseO;
class CStreamBaseI;

class String {
public:
    String() = default;
    String(const char* text) : m_s(text ? text : "") {}
    String(const char* bytes, std::size_t count) : m_s(bytes ? std::string(bytes, count) : std::string()) {}
    explicit String(std::string text) : m_s(std::move(text)) {}
    explicit String(std::string_view text) : m_s(text) {}
    String(const String&) = default;
    String(String&&) noexcept = default;
    ~String() = default;

    String& operator=(const String&) = default;
    String& operator=(String&&) noexcept = default;
    String& operator=(const char* text) { m_s = text ? text : ""; return *this; }
    String& operator=(std::string_view text) { m_s = text; return *this; }

    // Conversion to text (zero-terminated).
    operator const char*() const { return m_s.c_str(); }
    const char* c_str() const { return m_s.c_str(); }
    // Byte length.
    int len() const { return int(m_s.size()); }
    bool empty() const { return m_s.empty(); }
    // The character buffer (len() bytes and a terminating zero).
    char* getbuf() { return m_s.data(); }
    const char* getbuf() const { return m_s.data(); }
    // Character i, no check.
    char& at(int i) { return m_s[std::size_t(i)]; }
    const char& at(int i) const { return m_s[std::size_t(i)]; }

    std::string_view view() const { return m_s; }
    const std::string& str() const { return m_s; }

    friend bool operator==(const String& a, const String& b) { return a.m_s == b.m_s; }
    friend bool operator==(const String& a, const char* b) { return a.m_s == std::string_view(b ? b : ""); }
    friend std::strong_ordering operator<=>(const String& a, const String& b) { return a.m_s <=> b.m_s; }

private:
    std::string m_s;
};

// The stream forms above. Both return the stream.
CStreamBaseO& operator<<(CStreamBaseO& s, const String& text);
CStreamBaseI& operator>>(CStreamBaseI& s, String& text);

}  // namespace qorb
