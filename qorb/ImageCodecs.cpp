// The codecs simple enough to write by hand: BMP, PPM and TGA. All of them read through the stream's
// raw read and stop at the end of their pixel data.
#include <algorithm>
#include <cctype>
#include <exception>

#include "qorb/ImageCodecUtil.h"
#include "qorb/ImageIO.h"

namespace qorb {

using namespace imageio;

bool CImageIO::Fail(std::string why) {
    m_sError = std::move(why);
    return false;
}

namespace {

// One channel of a bit-field pixel, scaled to 8 bits.
struct Field {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;

    explicit Field(std::uint32_t m = 0) : mask(m) {
        if (!m) return;
        while (!((m >> shift) & 1)) ++shift;
        max = m >> shift;
    }
    unsigned Get(std::uint32_t v) const {
        if (!mask) return 0;
        return unsigned(((std::uint64_t((v & mask) >> shift) * 255) + max / 2) / max);
    }
};

bool ContiguousMask(std::uint32_t m) {
    if (!m) return true;
    while (!(m & 1)) m >>= 1;
    return (m & (m + 1)) == 0;
}

} // namespace

// ---- BMP ----

bool BMPImage::Read(CStreamBaseI& in) {
    try {
        std::uint64_t offBits = 0;
        std::uint64_t consumed = 0;
        unsigned char fh[14];
        if (m_bFileHeader) {
            if (!ReadExact(in, fh, 14)) return Fail("BMP: file too short for its header");
            if (fh[0] != 'B' || fh[1] != 'M') return Fail("BMP: not a bitmap file (no \"BM\" signature)");
            offBits = LE32(fh + 10);
            consumed = 14;
        }
        unsigned char ih[124] = {};
        if (!ReadExact(in, ih, 4)) return Fail("BMP: truncated info header");
        std::uint32_t hsize = LE32(ih);
        if (hsize != 12 && hsize != 40 && hsize != 52 && hsize != 56 && hsize != 108 && hsize != 124)
            return Fail("BMP: unknown info header size " + std::to_string(hsize));
        if (!ReadExact(in, ih + 4, hsize - 4)) return Fail("BMP: truncated info header");
        consumed += hsize;

        std::int64_t width, height;
        unsigned bits, planes;
        std::uint32_t compression = 0, clrUsed = 0;
        std::uint32_t masks[4] = {0, 0, 0, 0};
        bool core = hsize == 12;
        if (core) {
            width = LE16(ih + 4);
            height = LE16(ih + 6);
            planes = LE16(ih + 8);
            bits = LE16(ih + 10);
        } else {
            width = std::int32_t(LE32(ih + 4));
            height = std::int32_t(LE32(ih + 8));
            planes = LE16(ih + 12);
            bits = LE16(ih + 14);
            compression = LE32(ih + 16);
            clrUsed = LE32(ih + 32);
            if (hsize >= 52)
                for (int i = 0; i < 3; ++i) masks[i] = LE32(ih + 40 + 4 * i);
            if (hsize >= 56) masks[3] = LE32(ih + 52);
        }
        if (planes != 1) return Fail("BMP: " + std::to_string(planes) + " colour planes");
        bool topDown = height < 0;
        if (topDown) height = -height;
        if (width <= 0) return Fail("BMP: invalid width " + std::to_string(width));
        std::string bad = CheckSize(std::uint64_t(width), std::uint64_t(height));
        if (!bad.empty()) return Fail("BMP: " + bad);
        if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
            return Fail("BMP: unsupported bit depth " + std::to_string(bits));
        bool bitfields = compression == 3 || compression == 6;
        if (compression != 0 && !bitfields)
            return Fail("BMP: unsupported compression " + std::to_string(compression));
        if (bitfields && bits != 16 && bits != 32) return Fail("BMP: bit fields need 16 or 32 bits");
        if (bitfields && hsize == 40) {
            unsigned n = compression == 6 ? 4 : 3;
            unsigned char mb[16];
            if (!ReadExact(in, mb, 4 * n)) return Fail("BMP: truncated colour masks");
            for (unsigned i = 0; i < n; ++i) masks[i] = LE32(mb + 4 * i);
            consumed += 4 * n;
        }
        if (!bitfields) {
            if (bits == 16) masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F, masks[3] = 0;
            if (bits == 32) masks[0] = 0x00FF0000, masks[1] = 0x0000FF00, masks[2] = 0x000000FF, masks[3] = 0xFF000000;
        } else {
            for (auto m : masks)
                if (!ContiguousMask(m)) return Fail("BMP: colour mask is not one run of bits");
        }

        std::vector<std::uint32_t> palette;
        if (bits <= 8) {
            std::uint32_t n = clrUsed ? clrUsed : (1u << bits);
            if (n > 256) return Fail("BMP: palette of " + std::to_string(n) + " colours");
            unsigned entry = core ? 3 : 4;
            unsigned char pb[256 * 4];
            if (!ReadExact(in, pb, std::size_t(n) * entry)) return Fail("BMP: truncated palette");
            consumed += std::uint64_t(n) * entry;
            palette.resize(256, PackBGRA(0, 0, 0, 255));
            for (std::uint32_t i = 0; i < n; ++i) {
                const unsigned char* e = pb + i * entry;
                palette[i] = PackBGRA(e[2], e[1], e[0], 255);
            }
        }
        if (m_bFileHeader) {
            if (offBits < consumed) return Fail("BMP: pixel data offset inside the headers");
            if (!Skip(in, offBits - consumed)) return Fail("BMP: file ends before the pixel data");
        }

        std::uint64_t stride = ((std::uint64_t(width) * bits + 31) / 32) * 4;
        std::vector<unsigned char> data;
        if (!ReadBlock(in, data, stride * std::uint64_t(height))) return Fail("BMP: truncated pixel data");

        unsigned w = unsigned(width), h = unsigned(height);
        std::vector<std::uint32_t> px(std::size_t(w) * h);
        Field f[4] = {Field(masks[0]), Field(masks[1]), Field(masks[2]), Field(masks[3])};
        bool anyAlpha = false;
        for (unsigned fy = 0; fy < h; ++fy) {
            const unsigned char* row = data.data() + stride * fy;
            unsigned y = topDown ? fy : h - 1 - fy;
            std::uint32_t* out = px.data() + std::size_t(y) * w;
            for (unsigned x = 0; x < w; ++x) {
                switch (bits) {
                case 1: out[x] = palette[(row[x >> 3] >> (7 - (x & 7))) & 1]; break;
                case 4: out[x] = palette[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15]; break;
                case 8: out[x] = palette[row[x]]; break;
                case 24: out[x] = PackBGRA(row[3 * x + 2], row[3 * x + 1], row[3 * x], 255); break;
                default: {
                    std::uint32_t v = bits == 16 ? LE16(row + 2 * x) : LE32(row + 4 * x);
                    unsigned a = f[3].mask ? f[3].Get(v) : 255;
                    if (f[3].mask && a) anyAlpha = true;
                    out[x] = PackBGRA(f[0].Get(v), f[1].Get(v), f[2].Get(v), a);
                }
                }
            }
        }
        // Many writers leave the fourth byte of 32-bit pixels zero: such an image is opaque.
        if (bits >= 16 && f[3].mask && !anyAlpha)
            for (auto& p : px) p |= 0xFF000000u;
        Commit(m_Image, w, h, px);
        return Succeed();
    } catch (const std::exception& e) {
        return Fail(std::string("BMP: ") + e.what());
    }
}

bool BMPImage::Write(CStreamBaseO& out) {
    try {
        if (m_nBits != 24 && m_nBits != 32) return Fail("BMP: cannot write " + std::to_string(m_nBits) + " bits per pixel");
        unsigned w = m_Image.GetWidth(), h = m_Image.GetHeight();
        if (w == 0 || h == 0) return Fail("BMP: empty image");
        unsigned bpp = unsigned(m_nBits) / 8;
        std::uint64_t stride = ((std::uint64_t(w) * bpp) + 3) & ~std::uint64_t(3);
        std::uint64_t imageSize = stride * h;
        if (imageSize + 54 > 0xFFFFFFFFu || h > 0x7FFFFFFFu) return Fail("BMP: image too large for the format");
        unsigned char hdr[54] = {};
        hdr[0] = 'B';
        hdr[1] = 'M';
        PutLE32(hdr + 2, std::uint32_t(54 + imageSize));
        PutLE32(hdr + 10, 54);
        PutLE32(hdr + 14, 40);
        PutLE32(hdr + 18, w);
        PutLE32(hdr + 22, m_bTopDown ? std::uint32_t(-std::int32_t(h)) : h);
        PutLE16(hdr + 26, 1);
        PutLE16(hdr + 28, std::uint32_t(m_nBits));
        PutLE32(hdr + 34, std::uint32_t(imageSize));
        PutLE32(hdr + 38, 2835);  // 72 dpi
        PutLE32(hdr + 42, 2835);
        if (m_bFileHeader ? !WriteAll(out, hdr, 54) : !WriteAll(out, hdr + 14, 40)) return Fail("BMP: write failed");
        std::vector<unsigned char> row(stride, 0);
        for (unsigned fy = 0; fy < h; ++fy) {
            unsigned y = m_bTopDown ? fy : h - 1 - fy;
            for (unsigned x = 0; x < w; ++x) {
                const CiColor& c = m_Image(x, y);
                for (unsigned k = 0; k < bpp; ++k) row[bpp * x + k] = c[int(k)];
            }
            if (!WriteAll(out, row.data(), row.size())) return Fail("BMP: write failed");
        }
        return Succeed();
    } catch (const std::exception& e) {
        return Fail(std::string("BMP: ") + e.what());
    }
}

// ---- PPM ----

namespace {

// The next header token of a netpbm file: passes over white space and '#' comments, then takes at
// most 10 digits. The one white-space byte that ends the token is consumed.
bool PnmNumber(CStreamBaseI& in, std::uint64_t& value, std::string& why) {
    unsigned char c;
    for (;;) {
        if (!ReadExact(in, &c, 1)) return why = "file ends in the header", false;
        if (c == '#') {
            do {
                if (!ReadExact(in, &c, 1)) return why = "file ends in a comment", false;
            } while (c != '\n' && c != '\r');
            continue;
        }
        if (!std::isspace(c)) break;
    }
    if (!std::isdigit(c)) return why = "number expected in the header", false;
    value = 0;
    int digits = 0;
    while (std::isdigit(c)) {
        if (++digits > 10) return why = "number too long in the header", false;
        value = value * 10 + unsigned(c - '0');
        if (!ReadExact(in, &c, 1)) return true;  // the end right after the last sample of a P3 file
    }
    if (!std::isspace(c)) return why = "bad character after a number", false;
    return true;
}

} // namespace

bool PPMImage::Read(CStreamBaseI& in) {
    try {
        unsigned char magic[2];
        if (!ReadExact(in, magic, 2) || magic[0] != 'P' || (magic[1] != '6' && magic[1] != '3'))
            return Fail("PPM: not a pixmap (no \"P6\" or \"P3\" signature)");
        bool plain = magic[1] == '3';
        std::uint64_t w, h, maxval;
        std::string why;
        if (!PnmNumber(in, w, why) || !PnmNumber(in, h, why) || !PnmNumber(in, maxval, why)) return Fail("PPM: " + why);
        std::string bad = CheckSize(w, h);
        if (!bad.empty()) return Fail("PPM: " + bad);
        if (maxval == 0 || maxval > 65535) return Fail("PPM: invalid maximum value " + std::to_string(maxval));
        std::uint64_t samples = w * h * 3;
        auto scale = [maxval](std::uint64_t v) { return unsigned((v * 255 + maxval / 2) / maxval); };
        std::vector<std::uint32_t> px;
        if (plain) {
            unsigned rgb[3];
            for (std::uint64_t i = 0; i < samples; ++i) {
                std::uint64_t v;
                if (!PnmNumber(in, v, why)) return Fail("PPM: " + why);
                if (v > maxval) return Fail("PPM: sample above the maximum value");
                rgb[i % 3] = scale(v);
                if (i % 3 == 2) px.push_back(PackBGRA(rgb[0], rgb[1], rgb[2], 255));
            }
        } else {
            unsigned bytes = maxval > 255 ? 2 : 1;
            std::vector<unsigned char> data;
            if (!ReadBlock(in, data, samples * bytes)) return Fail("PPM: truncated pixel data");
            px.resize(std::size_t(w * h));
            for (std::size_t i = 0; i < px.size(); ++i) {
                unsigned rgb[3];
                for (int k = 0; k < 3; ++k) {
                    const unsigned char* s = data.data() + (3 * i + k) * bytes;
                    std::uint64_t v = bytes == 2 ? (unsigned(s[0]) << 8 | s[1]) : s[0];
                    if (v > maxval) return Fail("PPM: sample above the maximum value");
                    rgb[k] = scale(v);
                }
                px[i] = PackBGRA(rgb[0], rgb[1], rgb[2], 255);
            }
        }
        Commit(m_Image, unsigned(w), unsigned(h), px);
        return Succeed();
    } catch (const std::exception& e) {
        return Fail(std::string("PPM: ") + e.what());
    }
}

bool PPMImage::Write(CStreamBaseO& out) {
    try {
        unsigned w = m_Image.GetWidth(), h = m_Image.GetHeight();
        if (w == 0 || h == 0) return Fail("PPM: empty image");
        std::string head = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
        if (!WriteAll(out, head.data(), head.size())) return Fail("PPM: write failed");
        std::vector<unsigned char> row(std::size_t(w) * 3);
        for (unsigned y = 0; y < h; ++y) {
            for (unsigned x = 0; x < w; ++x) {
                const CiColor& c = m_Image(x, y);
                row[3 * x] = c[2];
                row[3 * x + 1] = c[1];
                row[3 * x + 2] = c[0];
            }
            if (!WriteAll(out, row.data(), row.size())) return Fail("PPM: write failed");
        }
        return Succeed();
    } catch (const std::exception& e) {
        return Fail(std::string("PPM: ") + e.what());
    }
}

// ---- TGA ----

namespace {

// One stored pixel of depth bits (true colour or grey) as a word.
std::uint32_t TgaPixel(const unsigned char* p, unsigned bits, bool grey, bool alpha16) {
    if (grey) return bits == 16 ? PackBGRA(p[0], p[0], p[0], p[1]) : PackBGRA(p[0], p[0], p[0], 255);
    switch (bits) {
    case 15:
    case 16: {
        unsigned v = LE16(p);
        unsigned r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
        unsigned a = (bits == 16 && alpha16) ? ((v & 0x8000) ? 255 : 0) : 255;
        return PackBGRA((r * 255 + 15) / 31, (g * 255 + 15) / 31, (b * 255 + 15) / 31, a);
    }
    case 24: return PackBGRA(p[2], p[1], p[0], 255);
    default: return PackBGRA(p[2], p[1], p[0], p[3]);
    }
}

} // namespace

bool TGAImage::Read(CStreamBaseI& in) {
    try {
        unsigned char hd[18];
        if (!ReadExact(in, hd, 18)) return Fail("TGA: file too short for its header");
        unsigned idLen = hd[0], cmapType = hd[1], type = hd[2];
        unsigned cmapFirst = LE16(hd + 3), cmapLen = LE16(hd + 5), cmapBits = hd[7];
        unsigned w = LE16(hd + 12), h = LE16(hd + 14), bits = hd[16], desc = hd[17];
        bool rle = type >= 9;
        unsigned base = rle ? type - 8 : type;
        if (cmapType > 1 || (base != 1 && base != 2 && base != 3) || (type > 3 && type < 9) || type > 11)
            return Fail("TGA: not a Targa image (type " + std::to_string(type) + ", colour map " + std::to_string(cmapType) + ")");
        bool mapped = base == 1, grey = base == 3;
        if (mapped && (cmapType != 1 || bits != 8)) return Fail("TGA: colour-mapped image without an 8-bit map index");
        if (grey && bits != 8 && bits != 16) return Fail("TGA: unsupported grey depth " + std::to_string(bits));
        if (base == 2 && bits != 15 && bits != 16 && bits != 24 && bits != 32)
            return Fail("TGA: unsupported pixel depth " + std::to_string(bits));
        std::string bad = CheckSize(w, h);
        if (!bad.empty()) return Fail("TGA: " + bad);
        if (!Skip(in, idLen)) return Fail("TGA: truncated image id");
        unsigned alphaBits = desc & 15;

        std::vector<std::uint32_t> palette;
        if (cmapType == 1) {
            if (cmapBits != 15 && cmapBits != 16 && cmapBits != 24 && cmapBits != 32)
                return Fail("TGA: unsupported colour map depth " + std::to_string(cmapBits));
            unsigned eb = (cmapBits + 7) / 8;
            std::vector<unsigned char> map;
            if (!ReadBlock(in, map, std::uint64_t(cmapLen) * eb)) return Fail("TGA: truncated colour map");
            if (mapped) {
                palette.assign(256, PackBGRA(0, 0, 0, 255));
                for (unsigned i = 0; i < cmapLen; ++i)
                    if (cmapFirst + i < 256) palette[cmapFirst + i] = TgaPixel(map.data() + i * eb, cmapBits, false, alphaBits > 0);
            }
        }

        unsigned bpp = (bits + 7) / 8;
        std::uint64_t count = std::uint64_t(w) * h;
        std::vector<unsigned char> raw;
        if (!rle) {
            if (!ReadBlock(in, raw, count * bpp)) return Fail("TGA: truncated pixel data");
        } else {
            // Packets grow the buffer only as they arrive; a run never reaches beyond the image.
            std::uint64_t have = 0;
            unsigned char pk[4];
            while (have < count) {
                unsigned char head;
                if (!ReadExact(in, &head, 1)) return Fail("TGA: truncated run-length data");
                unsigned n = (head & 0x7F) + 1u;
                if (have + n > count) return Fail("TGA: run-length packet beyond the image");
                std::size_t at = raw.size();
                if (head & 0x80) {
                    if (!ReadExact(in, pk, bpp)) return Fail("TGA: truncated run-length data");
                    raw.resize(at + std::size_t(n) * bpp);
                    for (unsigned i = 0; i < n; ++i) std::copy(pk, pk + bpp, raw.begin() + std::ptrdiff_t(at + i * bpp));
                } else {
                    raw.resize(at + std::size_t(n) * bpp);
                    if (!ReadExact(in, raw.data() + at, std::size_t(n) * bpp)) return Fail("TGA: truncated run-length data");
                }
                have += n;
            }
        }

        bool topOrigin = desc & 0x20, rightOrigin = desc & 0x10;
        std::vector<std::uint32_t> px(static_cast<std::size_t>(count));
        bool anyAlpha = false;
        for (unsigned fy = 0; fy < h; ++fy) {
            unsigned y = topOrigin ? fy : h - 1 - fy;
            for (unsigned fx = 0; fx < w; ++fx) {
                unsigned x = rightOrigin ? w - 1 - fx : fx;
                const unsigned char* p = raw.data() + (std::size_t(fy) * w + fx) * bpp;
                std::uint32_t v = mapped ? palette[p[0]] : TgaPixel(p, bits, grey, alphaBits > 0);
                if (v >> 24) anyAlpha = true;
                px[std::size_t(y) * w + x] = v;
            }
        }
        // A 32-bit image whose alpha bytes are all zero was written without alpha.
        if (base == 2 && bits == 32 && !anyAlpha)
            for (auto& p : px) p |= 0xFF000000u;
        Commit(m_Image, w, h, px);
        return Succeed();
    } catch (const std::exception& e) {
        return Fail(std::string("TGA: ") + e.what());
    }
}

bool TGAImage::Write(CStreamBaseO& out) {
    try {
        if (m_nBits != 24 && m_nBits != 32) return Fail("TGA: cannot write " + std::to_string(m_nBits) + " bits per pixel");
        unsigned w = m_Image.GetWidth(), h = m_Image.GetHeight();
        if (w == 0 || h == 0) return Fail("TGA: empty image");
        if (w > 0xFFFF || h > 0xFFFF) return Fail("TGA: image too large for the format");
        unsigned char hd[18] = {};
        hd[2] = 2;
        PutLE16(hd + 12, w);
        PutLE16(hd + 14, h);
        hd[16] = (unsigned char)m_nBits;
        hd[17] = (unsigned char)(0x20 | (m_nBits == 32 ? 8 : 0));
        if (!WriteAll(out, hd, 18)) return Fail("TGA: write failed");
        unsigned bpp = unsigned(m_nBits) / 8;
        std::vector<unsigned char> row(std::size_t(w) * bpp);
        for (unsigned y = 0; y < h; ++y) {
            for (unsigned x = 0; x < w; ++x) {
                const CiColor& c = m_Image(x, y);
                for (unsigned k = 0; k < bpp; ++k) row[bpp * x + k] = c[int(k)];
            }
            if (!WriteAll(out, row.data(), row.size())) return Fail("TGA: write failed");
        }
        return Succeed();
    } catch (const std::exception& e) {
        return Fail(std::string("TGA: ") + e.what());
    }
}

} // namespace qorb
