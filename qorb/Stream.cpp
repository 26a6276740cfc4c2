#include "qorb/Stream.h"

#include "platform/RegularFile.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <string_view>
#include <sys/stat.h>
#include <system_error>

#include "platform/TextEncoding.h"

namespace qorb {

namespace {

constexpr unsigned kOutBufferSize = 64 * 1024;
constexpr unsigned kInBufferSize = 64 * 1024;
constexpr std::size_t kMaxNumberToken = 4096;
const char* const kDefaultDelimiters = " \t\r\n\v\f";

// Little-endian bytes of an integer or floating-point value, whatever the host.
template <class T>
void toLE(T value, unsigned char (&out)[sizeof(T)]) {
    std::memcpy(out, &value, sizeof(T));
    if constexpr (std::endian::native == std::endian::big) std::reverse(out, out + sizeof(T));
}

template <class T>
T fromLE(unsigned char (&in)[sizeof(T)]) {
    if constexpr (std::endian::native == std::endian::big) std::reverse(in, in + sizeof(T));
    T value;
    std::memcpy(&value, in, sizeof(T));
    return value;
}

std::string quoted(std::string_view token) {
    std::string s = "'";
    std::size_t n = std::min<std::size_t>(token.size(), 40);
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(token[i]);
        if (c >= 0x20 && c < 0x7F) {
            s += char(c);
        } else {
            static const char hex[] = "0123456789ABCDEF";
            s += "\\x";
            s += hex[c >> 4];
            s += hex[c & 15];
        }
    }
    if (token.size() > n) s += "...";
    s += "'";
    return s;
}

// An integer token: decimal, optional sign. Result in [lo, hi] or false.
bool parseInteger(std::string_view token, long long lo, unsigned long long hi, long long& sresult,
                  unsigned long long& uresult, bool& negative) {
    if (!token.empty() && token.front() == '+') token.remove_prefix(1);
    if (token.empty()) return false;
    negative = token.front() == '-';
    const char* b = token.data();
    const char* e = b + token.size();
    if (negative) {
        long long v = 0;
        auto r = std::from_chars(b, e, v);
        if (r.ec != std::errc() || r.ptr != e || v < lo) return false;
        sresult = v;
        return true;
    }
    unsigned long long v = 0;
    auto r = std::from_chars(b, e, v);
    if (r.ec != std::errc() || r.ptr != e || v > hi) return false;
    uresult = v;
    return true;
}

template <class F>
bool parseFloat(std::string_view token, F& out) {
    if (!token.empty() && token.front() == '+') token.remove_prefix(1);
    if (token.empty()) return false;
    const char* b = token.data();
    const char* e = b + token.size();
    auto r = std::from_chars(b, e, out, std::chars_format::general);
    return r.ec == std::errc() && r.ptr == e;
}

std::string nativePath(const char* path) {
    std::string p = path ? path : "";
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

}  // namespace

// ===================================================================================================
// CStreamBaseO

CStreamBaseO::CStreamBaseO(bool text, bool buffered) : m_otext(text), m_buffered(buffered) {}

CStreamBaseO::CStreamBaseO(const CStreamBaseO& other)
    : m_otext(other.m_otext), m_ofail(other.m_ofail), m_buffered(other.m_buffered) {}

CStreamBaseO& CStreamBaseO::operator=(const CStreamBaseO& other) {
    if (this != &other) {
        m_otext = other.m_otext;
        m_ofail = other.m_ofail;
        m_buffered = other.m_buffered;
        // Our own pending bytes stay ours: the sink is ours, not the other's.
    }
    return *this;
}

CStreamBaseO::~CStreamBaseO() = default;

void CStreamBaseO::flush() { flush_buffer(); }

void CStreamBaseO::flush_buffer() {
    if (m_opos == 0) return;
    unsigned n = m_opos;
    m_opos = 0;
    if (!write_buffer(m_obuf.get(), n)) throw_exception("stream write failed: the sink did not take the bytes");
}

void CStreamBaseO::set_buffered(bool on) {
    if (!on) {
        flush_buffer();
        m_ocap = 0;
    }
    m_buffered = on;
}

void CStreamBaseO::put_slow(const void* bytes, std::size_t count) {
    if (count == 0) return;
    if (m_buffered && !m_direct) {
        if (!m_obuf) {
            m_obuf.reset(new char[kOutBufferSize]);
            m_opos = 0;
        }
        m_ocap = kOutBufferSize;
        if (m_ocap - m_opos >= count) {
            std::memcpy(m_obuf.get() + m_opos, bytes, count);
            m_opos += unsigned(count);
            m_written += count;
            return;
        }
        flush_buffer();
        if (count < m_ocap) {
            std::memcpy(m_obuf.get(), bytes, count);
            m_opos = unsigned(count);
            m_written += count;
            return;
        }
    }
    // Straight to the sink, in pieces that fit its unsigned count.
    const char* p = static_cast<const char*>(bytes);
    std::size_t left = count;
    while (left > 0) {
        unsigned piece = unsigned(std::min<std::size_t>(left, 1u << 30));
        if (!write_buffer(p, piece)) throw_exception("stream write failed: the sink did not take the bytes");
        p += piece;
        left -= piece;
        m_written += piece;
    }
}

void CStreamBaseO::put_text(const char* text, std::size_t length) {
    std::string_view t(text, length);
    if (platform::IsAscii(t)) {
        put(text, length);
        return;
    }
    std::string disk = platform::ToGB18030(t);
    put(disk.data(), disk.size());
}

void CStreamBaseO::textout(const char* text) {
    if (text) put_text(text, std::strlen(text));
}

bool CStreamBaseO::write(const void* bytes, unsigned count) {
    if (count) put(bytes, count);
    return true;
}

void CStreamBaseO::throw_exception(const char* message) {
    m_ofail = true;
    throw IOException(message ? message : "stream error");
}

#define QORB_WRITE_INT(VALUE, WIDTH_T)                                   \
    do {                                                                 \
        if (m_otext) {                                                   \
            char buf[32];                                                \
            auto r = std::to_chars(buf, buf + sizeof buf, (VALUE));      \
            put(buf, std::size_t(r.ptr - buf));                          \
        } else {                                                         \
            unsigned char b[sizeof(WIDTH_T)];                            \
            toLE(static_cast<WIDTH_T>(VALUE), b);                        \
            put(b, sizeof b);                                            \
        }                                                                \
    } while (0)

CStreamBaseO& CStreamBaseO::operator<<(unsigned long long value) {
    QORB_WRITE_INT(value, std::uint64_t);
    return *this;
}

CStreamBaseO& CStreamBaseO::operator<<(long long value) {
    QORB_WRITE_INT(value, std::int64_t);
    return *this;
}

CStreamBaseO& CStreamBaseO::operator<<(bool value) {
    if (m_otext) {
        put(value ? "1" : "0", 1);
    } else {
        unsigned char b = value ? 1 : 0;
        put(&b, 1);
    }
    return *this;
}

CStreamBaseO& CStreamBaseO::operator<<(const char* text) {
    if (text) put_text(text, std::strlen(text));
    return *this;
}

CStreamBaseO& CStreamBaseO::operator<<(float value) {
    if (m_otext) {
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, value);
        put(buf, std::size_t(r.ptr - buf));
    } else {
        unsigned char b[4];
        toLE(value, b);
        put(b, 4);
    }
    return *this;
}

CStreamBaseO& CStreamBaseO::operator<<(double value) {
    if (m_otext) {
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, value);
        put(buf, std::size_t(r.ptr - buf));
    } else {
        unsigned char b[8];
        toLE(value, b);
        put(b, 8);
    }
    return *this;
}

CStreamBaseO& CStreamBaseO::operator<<(unsigned long value) {
    if (value > 0xFFFFFFFFul) {
        std::string m = "unsigned long value " + std::to_string(value) +
                        " does not fit the 4-byte form of the stream";
        throw_exception(m.c_str());
    }
    QORB_WRITE_INT(static_cast<std::uint32_t>(value), std::uint32_t);
    return *this;
}

CStreamBaseO& CStreamBaseO::operator<<(unsigned int value) {
    QORB_WRITE_INT(static_cast<std::uint32_t>(value), std::uint32_t);
    return *this;
}

CStreamBaseO& CStreamBaseO::operator<<(long value) {
    if (value < INT32_MIN || value > INT32_MAX) {
        std::string m = "long value " + std::to_string(value) + " does not fit the 4-byte form of the stream";
        throw_exception(m.c_str());
    }
    QORB_WRITE_INT(static_cast<std::int32_t>(value), std::int32_t);
    return *this;
}

CStreamBaseO& CStreamBaseO::operator<<(int value) {
    QORB_WRITE_INT(static_cast<std::int32_t>(value), std::int32_t);
    return *this;
}

CStreamBaseO& CStreamBaseO::operator<<(short value) {
    QORB_WRITE_INT(static_cast<std::int16_t>(value), std::int16_t);
    return *this;
}

CStreamBaseO& CStreamBaseO::operator<<(unsigned short value) {
    QORB_WRITE_INT(static_cast<std::uint16_t>(value), std::uint16_t);
    return *this;
}

CStreamBaseO& CStreamBaseO::operator<<(char value) {
    put(&value, 1);
    return *this;
}

CStreamBaseO& CStreamBaseO::operator<<(unsigned char value) {
    if (m_otext) {
        char buf[8];
        auto r = std::to_chars(buf, buf + sizeof buf, unsigned(value));
        put(buf, std::size_t(r.ptr - buf));
    } else {
        put(&value, 1);
    }
    return *this;
}

#undef QORB_WRITE_INT

// ===================================================================================================
// CStreamBaseI

CStreamBaseI::CStreamBaseI(bool text) : m_itext(text) { set_delimitor(kDefaultDelimiters); }

CStreamBaseI::~CStreamBaseI() = default;

void CStreamBaseI::set_delimitor(const char* delimiters) {
    std::size_t n = delimiters ? std::strlen(delimiters) : 0;
    if (n > kMaxDelimiters) n = kMaxDelimiters;
    std::memcpy(m_delim, delimiters ? delimiters : "", n);
    m_delim[n] = '\0';
    std::fill(std::begin(m_isDelim), std::end(m_isDelim), false);
    for (std::size_t i = 0; i < n; ++i) m_isDelim[static_cast<unsigned char>(m_delim[i])] = true;
}

void CStreamBaseI::throw_exception(const char* message) {
    m_ifail = true;
    throw IOException(message ? message : "stream error");
}

void CStreamBaseI::clear_input_state() {
    m_ifail = false;
    m_ieof = false;
    if (!m_rbuf) {
        m_rbuf.reset(new char[kInBufferSize]);
        m_rcap = kInBufferSize;
    }
    m_consumed = 0;
    m_rbuf[0] = '\0';
    m_cur = m_end = m_rbuf.get();
}

void CStreamBaseI::initialize() { clear_input_state(); }

bool CStreamBaseI::refill() {
    if (!m_rbuf) {
        m_rbuf.reset(new char[kInBufferSize]);
        m_rcap = kInBufferSize;
        m_cur = m_end = m_rbuf.get();
    }
    m_consumed += std::uint64_t(m_end - m_rbuf.get());
    m_cur = m_end = m_rbuf.get();
    unsigned n = read_buffer(m_rbuf.get(), m_rcap);
    if (n > m_rcap) n = m_rcap;  // a source must not claim more than it was given room for
    m_end = m_rbuf.get() + n;
    m_ieof = (n == 0);
    return n > 0;
}

bool CStreamBaseI::eof() {
    if (m_cur != m_end) return false;
    return !refill();
}

int CStreamBaseI::peek() {
    if (m_cur == m_end && !refill()) return -1;
    return static_cast<unsigned char>(*m_cur);
}

std::uint64_t CStreamBaseI::bytes_left() {
    std::uint64_t more = source_left();
    std::uint64_t here = std::uint64_t(m_end - m_cur);
    if (more == UINT64_MAX) return UINT64_MAX;
    return here + more;
}

void CStreamBaseI::require(std::uint64_t n, const char* what) {
    std::uint64_t left = bytes_left();
    if (left >= n) return;
    std::string m = std::string(what ? what : "record") + ": needs " + std::to_string(n) + " bytes, " +
                    std::to_string(left) + " left in the stream (damaged or truncated data)";
    throw_exception(m.c_str());
}

unsigned CStreamBaseI::read(void* bytes, unsigned count) {
    char* dst = static_cast<char*>(bytes);
    unsigned done = 0;
    while (done < count) {
        if (m_cur == m_end) {
            // Large remainders go straight from the source.
            if (count - done >= m_rcap && m_rcap != 0) {
                m_consumed += std::uint64_t(m_end - m_rbuf.get());
                m_cur = m_end = m_rbuf.get();
                unsigned n = read_buffer(dst + done, count - done);
                if (n > count - done) n = count - done;
                if (n == 0) {
                    m_ieof = true;
                    break;
                }
                m_consumed += n;
                done += n;
                continue;
            }
            if (!refill()) break;
        }
        unsigned piece = unsigned(std::min<std::size_t>(count - done, std::size_t(m_end - m_cur)));
        std::memcpy(dst + done, m_cur, piece);
        m_cur += piece;
        done += piece;
    }
    return done;
}

void CStreamBaseI::take_slow(void* bytes, std::size_t count, const char* what) {
    unsigned got = read(bytes, unsigned(count));
    if (got == count) return;
    std::string m = std::string("unexpected end of stream while reading ") + what + " (" + std::to_string(got) +
                    " of " + std::to_string(count) + " bytes)";
    throw_exception(m.c_str());
}

// Skips delimiters, then gathers the token's bytes (at most maxLength kept, the rest dropped), then
// consumes one delimiter after it ("\r\n" as one). False when the stream ends before a token.
bool CStreamBaseI::scan_token(std::string& out, std::size_t maxLength) {
    out.clear();
    for (;;) {
        if (m_cur == m_end && !refill()) return false;
        if (!m_isDelim[static_cast<unsigned char>(*m_cur)]) break;
        ++m_cur;
    }
    for (;;) {
        if (m_cur == m_end && !refill()) return true;  // the token ends with the stream
        const char* start = m_cur;
        while (m_cur != m_end && !m_isDelim[static_cast<unsigned char>(*m_cur)]) ++m_cur;
        std::size_t n = std::size_t(m_cur - start);
        if (out.size() < maxLength) out.append(start, std::min(n, maxLength - out.size()));
        if (m_cur != m_end) break;
    }
    skip_one_delimiter_after_token();
    return true;
}

void CStreamBaseI::skip_one_delimiter_after_token() {
    // m_cur is on a delimiter.
    char d = *m_cur++;
    if (d == '\r' && m_isDelim[static_cast<unsigned char>('\n')]) {
        if (m_cur == m_end && !refill()) return;
        if (*m_cur == '\n') ++m_cur;
    }
}

bool CStreamBaseI::get_token(char* buf, unsigned size) {
    if (!scan_token(m_token, size > 0 ? size - 1 : 0)) {
        if (buf && size) buf[0] = '\0';
        return false;
    }
    if (buf && size) {
        std::memcpy(buf, m_token.data(), m_token.size());
        buf[m_token.size()] = '\0';
    }
    return true;
}

bool CStreamBaseI::read_token(std::string& token) { return scan_token(token, std::string::npos); }

bool CStreamBaseI::read_text_token(std::string& token) {
    token.clear();
    for (;;) {
        if (m_cur == m_end && !refill()) return false;
        if (!m_isDelim[static_cast<unsigned char>(*m_cur)]) break;
        ++m_cur;
    }
    if (*m_cur != '"') return scan_token(token, std::string::npos);
    ++m_cur;
    for (bool escaped = false;;) {
        if (m_cur == m_end && !refill()) throw_exception("unexpected end of stream inside a quoted text");
        const char c = *m_cur++;
        if (escaped) {
            token += c;
            escaped = false;
        } else if (c == '\\') {
            escaped = true;
        } else if (c == '"') {
            break;
        } else {
            token += c;
        }
    }
    if ((m_cur != m_end || refill()) && m_isDelim[static_cast<unsigned char>(*m_cur)]) skip_one_delimiter_after_token();
    return true;
}

const std::string& CStreamBaseI::value_token(const char* what) {
    if (!scan_token(m_token, kMaxNumberToken + 1)) {
        std::string m = std::string("unexpected end of stream while reading ") + what;
        throw_exception(m.c_str());
    }
    if (m_token.size() > kMaxNumberToken) {
        std::string m = std::string("token too long for ") + what + ": " + quoted(m_token);
        throw_exception(m.c_str());
    }
    return m_token;
}

namespace {

[[noreturn]] void badToken(CStreamBaseI& s, const char* what, std::string_view token) {
    std::string m = std::string("not ") + what + " in the stream: " + quoted(token);
    s.throw_exception(m.c_str());
    throw IOException(m);  // an override that returned
}

}  // namespace

// Text-mode integer of a 32-bit (or narrower) kind: accepts [lo, hi] and wraps to the type, so that a
// value written as int and read as unsigned (or the other way) reads as it would in binary mode.
#define QORB_READ_TEXT_INT(TYPE, LO, HI, WHAT)                                       \
    do {                                                                             \
        const std::string& t = value_token(WHAT);                                    \
        long long sv = 0;                                                            \
        unsigned long long uv = 0;                                                   \
        bool neg = false;                                                            \
        if (!parseInteger(t, (LO), (HI), sv, uv, neg)) badToken(*this, WHAT, t);     \
        value = neg ? static_cast<TYPE>(sv) : static_cast<TYPE>(uv);                 \
    } while (0)

CStreamBaseI& CStreamBaseI::operator>>(bool& value) {
    if (m_itext) {
        const std::string& t = value_token("a bool");
        if (t == "1" || t == "true") {
            value = true;
        } else if (t == "0" || t == "false") {
            value = false;
        } else {
            long long sv = 0;
            unsigned long long uv = 0;
            bool neg = false;
            if (!parseInteger(t, LLONG_MIN, ULLONG_MAX, sv, uv, neg)) badToken(*this, "a bool", t);
            value = neg ? sv != 0 : uv != 0;
        }
    } else {
        unsigned char b = 0;
        take(&b, 1, "a bool");
        value = b != 0;
    }
    return *this;
}

CStreamBaseI& CStreamBaseI::operator>>(float& value) {
    if (m_itext) {
        const std::string& t = value_token("a float");
        if (!parseFloat(t, value)) badToken(*this, "a float", t);
    } else {
        unsigned char b[4];
        take(b, 4, "a float");
        value = fromLE<float>(b);
    }
    return *this;
}

CStreamBaseI& CStreamBaseI::operator>>(double& value) {
    if (m_itext) {
        const std::string& t = value_token("a double");
        if (!parseFloat(t, value)) badToken(*this, "a double", t);
    } else {
        unsigned char b[8];
        take(b, 8, "a double");
        value = fromLE<double>(b);
    }
    return *this;
}

CStreamBaseI& CStreamBaseI::operator>>(unsigned long& value) {
    unsigned int v = 0;
    *this >> v;
    value = v;
    return *this;
}

CStreamBaseI& CStreamBaseI::operator>>(unsigned int& value) {
    if (m_itext) {
        QORB_READ_TEXT_INT(std::uint32_t, INT32_MIN, UINT32_MAX, "an unsigned integer");
    } else {
        unsigned char b[4];
        take(b, 4, "an unsigned integer");
        value = fromLE<std::uint32_t>(b);
    }
    return *this;
}

CStreamBaseI& CStreamBaseI::operator>>(long& value) {
    int v = 0;
    *this >> v;
    value = v;
    return *this;
}

CStreamBaseI& CStreamBaseI::operator>>(int& value) {
    if (m_itext) {
        QORB_READ_TEXT_INT(std::int32_t, INT32_MIN, UINT32_MAX, "an integer");
    } else {
        unsigned char b[4];
        take(b, 4, "an integer");
        value = fromLE<std::int32_t>(b);
    }
    return *this;
}

CStreamBaseI& CStreamBaseI::operator>>(short& value) {
    if (m_itext) {
        QORB_READ_TEXT_INT(std::int16_t, INT16_MIN, UINT16_MAX, "a short integer");
    } else {
        unsigned char b[2];
        take(b, 2, "a short integer");
        value = fromLE<std::int16_t>(b);
    }
    return *this;
}

CStreamBaseI& CStreamBaseI::operator>>(unsigned short& value) {
    if (m_itext) {
        QORB_READ_TEXT_INT(std::uint16_t, INT16_MIN, UINT16_MAX, "an unsigned short integer");
    } else {
        unsigned char b[2];
        take(b, 2, "an unsigned short integer");
        value = fromLE<std::uint16_t>(b);
    }
    return *this;
}

CStreamBaseI& CStreamBaseI::operator>>(long long& value) {
    if (m_itext) {
        QORB_READ_TEXT_INT(std::int64_t, LLONG_MIN, static_cast<unsigned long long>(LLONG_MAX), "a 64-bit integer");
    } else {
        unsigned char b[8];
        take(b, 8, "a 64-bit integer");
        value = fromLE<std::int64_t>(b);
    }
    return *this;
}

CStreamBaseI& CStreamBaseI::operator>>(unsigned long long& value) {
    if (m_itext) {
        QORB_READ_TEXT_INT(std::uint64_t, LLONG_MIN, ULLONG_MAX, "an unsigned 64-bit integer");
    } else {
        unsigned char b[8];
        take(b, 8, "an unsigned 64-bit integer");
        value = fromLE<std::uint64_t>(b);
    }
    return *this;
}

#undef QORB_READ_TEXT_INT

CStreamBaseI& CStreamBaseI::operator>>(char& value) {
    if (m_itext) {
        // The next character that is not a delimiter, then one delimiter if one follows.
        for (;;) {
            if (m_cur == m_end && !refill()) throw_exception("unexpected end of stream while reading a character");
            if (!m_isDelim[static_cast<unsigned char>(*m_cur)]) break;
            ++m_cur;
        }
        value = *m_cur++;
        if (m_cur == m_end && !refill()) return *this;
        if (m_isDelim[static_cast<unsigned char>(*m_cur)]) skip_one_delimiter_after_token();
    } else {
        take(&value, 1, "a character");
    }
    return *this;
}

CStreamBaseI& CStreamBaseI::operator>>(signed char& value) {
    char c = 0;
    *this >> c;
    value = static_cast<signed char>(c);
    return *this;
}

CStreamBaseI& CStreamBaseI::operator>>(unsigned char& value) {
    if (m_itext) {
        const std::string& t = value_token("an unsigned char");
        long long sv = 0;
        unsigned long long uv = 0;
        bool neg = false;
        if (!parseInteger(t, 0, 255, sv, uv, neg)) badToken(*this, "an unsigned char", t);
        value = static_cast<unsigned char>(neg ? 0 : uv);
    } else {
        take(&value, 1, "an unsigned char");
    }
    return *this;
}

// ===================================================================================================
// CStreamBaseIO

CStreamBaseIO::CStreamBaseIO(bool text, bool buffered) : CStreamBaseI(text), CStreamBaseO(text, buffered) {}

CStreamBaseIO::~CStreamBaseIO() = default;

void CStreamBaseIO::throw_exception(const char* message) {
    mark_input_failed();
    mark_output_failed();
    throw IOException(message ? message : "stream error");
}

void CStreamBaseIO::initialize() {
    clear_output_fail();
    CStreamBaseI::initialize();
}

// ===================================================================================================
// CStreamFile

CStreamFile::CStreamFile() : CStreamBaseIO(false, true) { set_direct_output(true); }

CStreamFile::CStreamFile(const char* path, int mode) : CStreamBaseIO(false, true) {
    set_direct_output(true);
    open(path, mode);
}

CStreamFile::~CStreamFile() { close(); }

bool CStreamFile::open(const char* path, int mode) {
    close();
    if (!path || !*path) return false;
    const char* how = nullptr;
    if (mode == modeRead)
        how = "rb";
    else if (mode == modeWrite)
        how = "wb";
    else
        return false;
    std::string p = nativePath(path);
    // Only a regular file tells its size: every count a reader takes from a pipe or a device would
    // pass its check against the bytes left, and a pipe would block the open itself.
    std::FILE* f = mode == modeRead ? platform::OpenRegularFile(p) : std::fopen(p.c_str(), how);
    if (!f) return false;
    m_file = f;
    m_mode = mode;
    m_path = p;
    m_filePos = 0;
    m_size = 0;
    m_sizeKnown = false;
    if (mode == modeRead) {
        struct stat st;
        if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
            std::fclose(f);
            m_file = nullptr;
            m_mode = 0;
            return false;
        }
        m_size = std::uint64_t(st.st_size);
        m_sizeKnown = true;
    }
    CStreamBaseIO::initialize();
    set_direct_output(mode != modeWrite);
    return true;
}

bool CStreamFile::close() {
    if (!m_file) return true;
    bool ok = true;
    if (m_mode == modeWrite) {
        try {
            flush_buffer();
        } catch (const IOException&) {
            ok = false;
        }
        if (std::fflush(m_file) != 0 || std::ferror(m_file)) ok = false;
    }
    if (std::fclose(m_file) != 0) ok = false;
    m_file = nullptr;
    m_mode = 0;
    set_direct_output(true);
    if (!ok) {
        mark_output_failed();
        mark_input_failed();
    }
    // Nothing is left to read.
    clear_input_state();
    return ok;
}

void CStreamFile::flush() {
    flush_buffer();
    if (m_file && m_mode == modeWrite && std::fflush(m_file) != 0) {
        std::string m = "cannot write " + m_path + ": " + std::strerror(errno);
        throw_exception(m.c_str());
    }
}

bool CStreamFile::write_buffer(const void* bytes, unsigned count) {
    if (!m_file) throw_exception("write to a file stream that is not open");
    if (m_mode != modeWrite) {
        std::string m = "write to " + m_path + ", which is open for reading";
        throw_exception(m.c_str());
    }
    if (count == 0) return true;
    if (std::fwrite(bytes, 1, count, m_file) != count) {
        std::string m = "cannot write " + m_path + ": " + std::strerror(errno);
        throw_exception(m.c_str());
    }
    return true;
}

unsigned CStreamFile::read_buffer(void* bytes, unsigned count) {
    if (!m_file || m_mode != modeRead || count == 0) return 0;
    std::size_t n = std::fread(bytes, 1, count, m_file);
    if (n < count && std::ferror(m_file)) {
        std::string m = "cannot read " + m_path + ": " + std::strerror(errno);
        throw_exception(m.c_str());
    }
    m_filePos += n;
    return unsigned(n);
}

std::uint64_t CStreamFile::source_left() {
    if (!m_file || m_mode != modeRead) return 0;
    if (!m_sizeKnown) return UINT64_MAX;
    return m_filePos >= m_size ? 0 : m_size - m_filePos;
}

void CStreamFile::initialize() {
    CStreamBaseIO::initialize();
    if (m_file && m_mode == modeRead) {
        std::rewind(m_file);
        m_filePos = 0;
    }
}

// ===================================================================================================
// CmemStream

CmemStream::CmemStream(unsigned initial) : CStreamBaseIO(false, false) {
    m_data.reserve(initial);
    CStreamBaseIO::initialize();
}

CmemStream::CmemStream(const CmemStream& other) : CStreamBaseIO(other.CStreamBaseI::ascii(), false) {
    CStreamBaseO::SetAsciiMode(other.CStreamBaseO::ascii());
    CStreamBaseIO::initialize();
    m_data = other.m_data;
    m_pos = other.tell();
}

CmemStream& CmemStream::operator=(const CmemStream& other) {
    if (this == &other) return *this;
    clear();
    m_data = other.m_data;
    m_pos = other.tell();
    return *this;
}

CmemStream::~CmemStream() = default;

void CmemStream::clear() {
    m_data.clear();
    m_pos = 0;
    CStreamBaseIO::initialize();
}

std::size_t CmemStream::tell() const {
    // m_pos counts what was handed to the read-ahead buffer; what is still in it is not consumed.
    return m_pos - buffered_input();
}

void CmemStream::set_buffered(bool) { CStreamBaseO::set_buffered(false); }

bool CmemStream::write_buffer(const void* bytes, unsigned count) {
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    m_data.insert(m_data.end(), p, p + count);
    return true;
}

unsigned CmemStream::read_buffer(void* bytes, unsigned count) {
    std::size_t n = std::min<std::size_t>(count, m_data.size() - m_pos);
    if (n) std::memcpy(bytes, m_data.data() + m_pos, n);
    m_pos += n;
    return unsigned(n);
}

void CmemStream::initialize() {
    CStreamBaseIO::initialize();
    m_pos = 0;
}

// ===================================================================================================
// CStreamDebug

CStreamDebug::CStreamDebug() : CStreamBaseO(false, false) { SetAsciiMode(true); }

CStreamDebug::~CStreamDebug() {
    try {
        flush();
    } catch (...) {
    }
}

bool CStreamDebug::write_buffer(const void* bytes, unsigned count) {
    return std::fwrite(bytes, 1, count, stderr) == count;
}

}  // namespace qorb
