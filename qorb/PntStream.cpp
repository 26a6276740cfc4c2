// Stream forms of Pnt3: text "x y z" (no line end), binary 24 bytes of three little-endian doubles.
#include <bit>
#include <locale.h>
#include <stdlib.h>
#include <string>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "qorb/Pnt.h"
#include "qorb/Stream.h"

namespace qorb {

namespace {

void PutDouble(unsigned char* out, double d) {
    uint64_t bits = std::bit_cast<uint64_t>(d);
    for (int i = 0; i < 8; ++i) out[i] = static_cast<unsigned char>(bits >> (8 * i));
}

double GetDouble(const unsigned char* in) {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= uint64_t(in[i]) << (8 * i);
    return std::bit_cast<double>(bits);
}

// As the C library's atof in the "C" locale, whatever locale the program runs in: the longest
// leading number, and 0 when the token does not start with one.
double TokenToDouble(const char* token) {
    const char* p = token;
    const char* end = token + std::strlen(token);
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    if (p < end && (*p == '+' || *p == '-')) return 0;  // from_chars would take a second sign
    double v = 0;
    auto [ptr, ec] = std::from_chars(p, end, v, std::chars_format::general);
    if (ptr == p) return 0;
    if (ec == std::errc::result_out_of_range) {
        // Overflow and underflow as atof gives them (infinity, or towards 0).
        static locale_t c = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
        std::string number(p, ptr);
        v = c ? strtod_l(number.c_str(), nullptr, c) : 0.0;
    }
    return negative ? -v : v;
}

} // namespace

CStreamBaseO& operator<<(CStreamBaseO& s, const Pnt3& p) {
    if (s.ascii()) {
        s << p.x << " " << p.y << " " << p.z;
        return s;
    }
    unsigned char bytes[24];
    PutDouble(bytes, p.x);
    PutDouble(bytes + 8, p.y);
    PutDouble(bytes + 16, p.z);
    if (!s.write(bytes, sizeof bytes)) s.throw_exception("Pnt3: the point could not be written");
    return s;
}

CStreamBaseI& operator>>(CStreamBaseI& s, Pnt3& p) {
    if (s.ascii()) {
        char token[256];
        double v[3];
        for (double& d : v) {
            if (!s.get_token(token, sizeof token)) s.throw_exception("Pnt3: the stream ends inside a point");
            d = TokenToDouble(token);
        }
        p.Set(v[0], v[1], v[2]);
        return s;
    }
    unsigned char bytes[24];
    if (s.read(bytes, sizeof bytes) != sizeof bytes)
        s.throw_exception("Pnt3: the stream ends inside a point");
    p.Set(GetDouble(bytes), GetDouble(bytes + 8), GetDouble(bytes + 16));
    return s;
}

} // namespace qorb
