#include "qorb/TaggedRecord.h"

#include <cstring>
#include <string>

#include "qorb/DiskText.h"

namespace qorb {

TagReader::TagReader(CStreamBaseI& s, bool withSeparators, unsigned tagSize)
    : m_s(s), m_sep(withSeparators), m_size(tagSize == 0 ? 4 : (tagSize > 8 ? 8 : tagSize)) {}

bool TagReader::next() {
    std::memset(m_tag, 0, sizeof m_tag);
    if (m_s.eof()) return false;
    if (m_s.read(m_tag, m_size) != m_size) return false;
    return !m_s.eof();
}

bool TagReader::next(const char* endTag) {
    if (next()) return true;
    if (!is(endTag)) m_s.mark_damaged();
    return false;
}

bool TagReader::is(const char* text) const {
    if (!text) return false;
    for (unsigned i = 0; i < m_size; ++i) {
        if (text[i] == '\0') return false;
        if (text[i] != m_tag[i]) return false;
    }
    return true;
}

void TagReader::blank() {
    if (!m_sep) return;
    char c;
    if (m_s.read(&c, 1) != 1) {
        std::string m = "unexpected end of stream after the tag " + std::string(tag());
        m_s.throw_exception(m.c_str());
    }
}

void TagReader::separator() {
    if (!m_sep) return;
    char c;
    m_s >> c;
}

std::uint32_t TagReader::check_count(long long n, std::uint32_t binaryItemBytes, std::uint32_t valuesPerItem) {
    std::string what = "count of " + std::string(tag());
    if (n < 0 || n > 0xFFFFFFFFll) {
        std::string m = what + " is " + std::to_string(n) + " (damaged data)";
        m_s.throw_exception(m.c_str());
    }
    std::uint64_t per;
    if (m_s.ascii())
        per = 2ull * valuesPerItem;
    else
        per = std::uint64_t(binaryItemBytes) + (m_sep ? valuesPerItem : 0u);
    std::uint64_t need = std::uint64_t(n) * per;
    if (m_s.ascii() && need > 0) need -= 1;  // the last value may end with the stream
    m_s.require(need, what.c_str());
    return std::uint32_t(n);
}

String TagReader::text(std::uint32_t n) { return ReadDiskBytes(m_s, n); }

void TagReader::end_line() {
    char c;
    m_s.read(&c, 1);
}

std::uint32_t CheckCount(CStreamBaseI& s, long long count, std::uint64_t minBytesPerItem, const char* what) {
    if (count < 0 || count > 0xFFFFFFFFll) {
        std::string m = std::string(what ? what : "count") + " is " + std::to_string(count) + " (damaged data)";
        s.throw_exception(m.c_str());
    }
    s.require(std::uint64_t(count) * minBytesPerItem, what);
    return std::uint32_t(count);
}

}  // namespace qorb
