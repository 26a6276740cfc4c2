#include "platform/TextEncoding.h"

#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace platform {

namespace {

// One converter per direction and thread, opened on first use.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {
        if (m_cd == iconv_t(-1))
            throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
    }
    ~Converter() { iconv_close(m_cd); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts in; on a malformed sequence either stops (replacement empty: returns false) or appends
    // the replacement, skips one byte and goes on.
    bool run(std::string_view in, std::string& out, std::string_view replacement) {
        out.clear();
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);  // initial state
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        char buf[4096];
        bool ok = true;
        while (srcLeft > 0) {
            char* dst = buf;
            std::size_t dstLeft = sizeof buf;
            std::size_t r = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
            out.append(buf, sizeof buf - dstLeft);
            if (r != std::size_t(-1)) continue;
            if (errno == E2BIG) continue;
            // EILSEQ (malformed) or EINVAL (cut short at the end).
            ok = false;
            if (replacement.empty()) break;
            out.append(replacement);
            ++src;
            --srcLeft;
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        // Flush any shift state (none for these encodings, but harmless).
        char* dst = buf;
        std::size_t dstLeft = sizeof buf;
        iconv(m_cd, nullptr, nullptr, &dst, &dstLeft);
        out.append(buf, sizeof buf - dstLeft);
        return ok;
    }

private:
    iconv_t m_cd;
};

Converter& toGB() {
    thread_local Converter c("GB18030", "UTF-8");
    return c;
}

Converter& toUtf8() {
    thread_local Converter c("UTF-8", "GB18030");
    return c;
}

}  // namespace

bool IsAscii(std::string_view bytes) {
    for (unsigned char c : bytes)
        if (c >= 0x80) return false;
    return true;
}

bool IsValidUtf8(std::string_view s) {
    std::size_t i = 0, n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len;
        unsigned cp;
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
            return false;
        }
        if (i + len > n) return false;
        for (std::size_t k = 1; k < len; ++k) {
            unsigned char t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (t & 0x3Fu);
        }
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

bool Utf8ToGB18030(std::string_view utf8, std::string& out) {
    if (IsAscii(utf8)) {
        out.assign(utf8);
        return true;
    }
    if (!IsValidUtf8(utf8)) {
        // Convert what is good up to the fault, for the caller's message.
        toGB().run(utf8, out, {});
        return false;
    }
    return toGB().run(utf8, out, {});
}

bool GB18030ToUtf8(std::string_view gb, std::string& out) {
    if (IsAscii(gb)) {
        out.assign(gb);
        return true;
    }
    return toUtf8().run(gb, out, {});
}

std::string ToGB18030(std::string_view utf8) {
    std::string out;
    if (IsAscii(utf8)) {
        out.assign(utf8);
        return out;
    }
    toGB().run(utf8, out, "?");
    return out;
}

std::string FromGB18030(std::string_view gb) {
    std::string out;
    if (IsAscii(gb)) {
        out.assign(gb);
        return out;
    }
    toUtf8().run(gb, out, "\xEF\xBF\xBD");
    return out;
}

}  // namespace platform
