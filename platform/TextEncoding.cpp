/*
 * Converts text between UTF-8 and GB18030 by way of UTF-16, the form ICU's converters work with.
 * The conversion functions first copy pure ASCII straight through, so a thread opens its converter
 * only when it meets other bytes. On the way to GB18030, ValidUtf8Prefix measures the well-formed
 * start and just that part reaches the converter; on the way back the converter itself reports
 * faults. The strict functions end at the first fault, while the lenient ones put a mark in its
 * place and carry on.
 */
#include "platform/TextEncoding.h"

#include <stdexcept>
#include <unicode/ucnv.h>
#include <unicode/ustring.h>

namespace platform {

namespace {

// ICU's GB18030 converter, one per thread, opened on first use. It maps every Unicode character
// (the private-use ones of GB18030-2005 included, which glibc's iconv refuses), so a valid text always
// converts. Malformed input stops a conversion (callbacks set to stop).
class Gb18030 {
public:
    Gb18030() {
        UErrorCode e = U_ZERO_ERROR;
        m_cnv = ucnv_open("gb18030", &e);
        if (U_FAILURE(e)) throw std::runtime_error(std::string("ICU cannot open GB18030: ") + u_errorName(e));
        // ICU's default callbacks would put a substitute in silently; with these a fault comes
        // back as an error code.
        ucnv_setToUCallBack(m_cnv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &e);
        ucnv_setFromUCallBack(m_cnv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &e);
    }
    ~Gb18030() { ucnv_close(m_cnv); }
    Gb18030(const Gb18030&) = delete;
    Gb18030& operator=(const Gb18030&) = delete;

    // Well-formed UTF-8 appended to out as GB18030.
    void fromUtf8(std::string_view utf8, std::string& out) {
        if (utf8.empty()) return;
        // UTF-16 never needs more units than UTF-8 has bytes: three bytes make one unit, four make
        // two.
        std::u16string u(utf8.size(), u'\0');
        int32_t n = 0;
        UErrorCode e = U_ZERO_ERROR;
        u_strFromUTF8(reinterpret_cast<UChar*>(u.data()), int32_t(u.size()), &n, utf8.data(), int32_t(utf8.size()),
                      &e);
        if (U_FAILURE(e)) throw std::runtime_error("UTF-8 to UTF-16 failed");
        ucnv_resetFromUnicode(m_cnv);
        const std::size_t at = out.size();
        // A unit takes at most four bytes, and four are spare for the end mark: three units
        // appended to ten bytes make 26, cut back below to what was written.
        out.resize(at + std::size_t(n) * 4 + 4);
        e = U_ZERO_ERROR;
        const int32_t written = ucnv_fromUChars(m_cnv, out.data() + at, int32_t(out.size() - at),
                                                reinterpret_cast<const UChar*>(u.data()), n, &e);
        if (U_FAILURE(e)) throw std::runtime_error(std::string("GB18030 writer: ") + u_errorName(e));
        out.resize(at + std::size_t(written));
    }

    // GB18030 to UTF-8. At a malformed or unmapped sequence: stops (returns false, out holds what came
    // before), or with replace appends U+FFFD and goes on with the next byte.
    bool toUtf8(std::string_view gb, std::string& out, bool replace) {
        std::u16string u;
        bool ok = true;
        const char* src = gb.data();
        const char* const end = src + gb.size();
        ucnv_resetToUnicode(m_cnv);
        while (src < end) {
            UChar buf[1024];
            UChar* dst = buf;
            UErrorCode e = U_ZERO_ERROR;
            ucnv_toUnicode(m_cnv, &dst, buf + 1024, &src, end, nullptr, true, &e);
            u.append(reinterpret_cast<const char16_t*>(buf), std::size_t(dst - buf));
            if (e == U_BUFFER_OVERFLOW_ERROR || U_SUCCESS(e)) continue;
            ok = false;
            char bad[32];
            int8_t badLength = sizeof bad;
            UErrorCode e2 = U_ZERO_ERROR;
            // Has to come before the reset, which forgets the bad bytes.
            ucnv_getInvalidChars(m_cnv, bad, &badLength, &e2);
            ucnv_resetToUnicode(m_cnv);
            if (!replace) break;
            u.push_back(u'\uFFFD');
            // ICU has moved src past the bad sequence; this goes back to its start and on by one
            // byte. With src at 12 and two bad bytes it resumes at 11.
            src = src - (U_SUCCESS(e2) ? badLength : 0) + 1;
        }
        out.clear();
        if (u.empty()) return ok;
        out.resize(u.size() * 3);
        int32_t n = 0;
        UErrorCode e = U_ZERO_ERROR;
        u_strToUTF8(out.data(), int32_t(out.size()), &n, reinterpret_cast<const UChar*>(u.data()), int32_t(u.size()),
                    &e);
        if (U_FAILURE(e)) throw std::runtime_error("UTF-16 to UTF-8 failed");
        out.resize(std::size_t(n));
        return ok;
    }

private:
    UConverter* m_cnv = nullptr;
};

Gb18030& converter() {
    // A converter carries state while it works, so threads cannot share one without a lock.
    thread_local Gb18030 c;
    return c;
}

// The length of the longest well-formed UTF-8 start of s.
std::size_t ValidUtf8Prefix(std::string_view s);

}  // namespace

bool IsAscii(std::string_view bytes) {
    for (unsigned char c : bytes)
        if (c >= 0x80) return false;
    return true;
}

namespace {

std::size_t ValidUtf8Prefix(std::string_view s) {
    std::size_t i = 0, n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len;
        unsigned cp;
        // 0xC0 and 0xC1 could begin only overlong forms, so they are left to the final else.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1Fu;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0Fu;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07u;
        } else {
            return i;
        }
        if (i + len > n) return i;
        for (std::size_t k = 1; k < len; ++k) {
            unsigned char t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80) return i;
            // Each further byte adds six bits: E4 B8 AD goes 0x4, 0x138, 0x4E2D.
            cp = (cp << 6) | (t & 0x3Fu);
        }
        // Overlong forms, such as E0 80 80 for 0, values above U+10FFFF and surrogates end the
        // prefix before their first byte.
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return i;
        i += len;
    }
    return n;
}

}  // namespace

bool IsValidUtf8(std::string_view s) { return ValidUtf8Prefix(s) == s.size(); }

bool Utf8ToGB18030(std::string_view utf8, std::string& out) {
    // fromUtf8 appends, so out is emptied first; utf8 must therefore not point into out.
    out.clear();
    if (IsAscii(utf8)) {
        out.assign(utf8);
        return true;
    }
    // Up to the fault, for the caller's message.
    const std::size_t good = ValidUtf8Prefix(utf8);
    converter().fromUtf8(utf8.substr(0, good), out);
    return good == utf8.size();
}

bool GB18030ToUtf8(std::string_view gb, std::string& out) {
    if (IsAscii(gb)) {
        out.assign(gb);
        return true;
    }
    return converter().toUtf8(gb, out, false);
}

std::string ToGB18030(std::string_view utf8) {
    std::string out;
    if (IsAscii(utf8)) {
        out.assign(utf8);
        return out;
    }
    // Every character has its GB18030 form; only a malformed byte becomes '?'.
    while (!utf8.empty()) {
        const std::size_t good = ValidUtf8Prefix(utf8);
        converter().fromUtf8(utf8.substr(0, good), out);
        if (good == utf8.size()) break;
        out += '?';
        utf8.remove_prefix(good + 1);
    }
    return out;
}

std::string FromGB18030(std::string_view gb) {
    std::string out;
    if (IsAscii(gb)) {
        out.assign(gb);
        return out;
    }
    converter().toUtf8(gb, out, true);
    return out;
}

}  // namespace platform
