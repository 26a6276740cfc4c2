#pragma once
// Helpers shared by the image codecs (not part of the library's interface).
#include <cstdint>
#include <string>
#include <vector>

#include "qorb/Image.h"
#include "qorb/Stream.h"

namespace qorb::imageio {

// A reason when width × height is not an image a reader accepts, else empty.
inline std::string CheckSize(std::uint64_t width, std::uint64_t height) {
    if (width == 0 || height == 0) return "image has no pixels (" + std::to_string(width) + " x " + std::to_string(height) + ")";
    if (width > kMaxImageSide || height > kMaxImageSide || width * height > kMaxImagePixels)
        return "image too large (" + std::to_string(width) + " x " + std::to_string(height) + ")";
    return {};
}

// Passes over count bytes.
inline bool Skip(CStreamBaseI& in, std::uint64_t count) {
    unsigned char buf[4096];
    while (count > 0) {
        unsigned n = count > sizeof buf ? unsigned(sizeof buf) : unsigned(count);
        if (!ReadExact(in, buf, n)) return false;
        count -= n;
    }
    return true;
}

inline bool WriteAll(CStreamBaseO& out, const void* bytes, std::size_t count) {
    auto* p = static_cast<const unsigned char*>(bytes);
    while (count > 0) {
        unsigned n = count > (1u << 20) ? (1u << 20) : unsigned(count);
        if (!out.write(p, n)) return false;
        p += n;
        count -= n;
    }
    return true;
}

inline std::uint32_t PackBGRA(unsigned r, unsigned g, unsigned b, unsigned a) {
    return (std::uint32_t(a) << 24) | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | std::uint32_t(b);
}

// Hands decoded 0xAARRGGBB words (row 0 at the top) to the image.
inline void Commit(CImagePixel& image, unsigned width, unsigned height, const std::vector<std::uint32_t>& px) {
    image.SetSize(width, height);
    CiColor* d = image.GetBuffer();
    for (std::size_t i = 0; i < px.size(); ++i) d[i] = CiColor((unsigned long)px[i]);
}

inline std::uint16_t LE16(const unsigned char* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
inline std::uint32_t LE32(const unsigned char* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
inline void PutLE16(unsigned char* p, std::uint32_t v) { p[0] = (unsigned char)v; p[1] = (unsigned char)(v >> 8); }
inline void PutLE32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = (unsigned char)(v >> (8 * i));
}

} // namespace qorb::imageio
