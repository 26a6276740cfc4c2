// PNG through libpng, reading and writing through the stream's raw read and write. libpng reports
// errors by longjmp: the frames it jumps over (the callbacks and DecodePng/EncodePng) hold no object
// with a destructor at that moment.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <exception>

#include <png.h>

#include "qorb/ImageCodecUtil.h"
#include "qorb/ImageIO.h"

namespace qorb {

using namespace imageio;

namespace {

// Carries the stream and the first error text through libpng, which hands it back as the error
// pointer and the I/O pointer. Decoding sets only in, encoding only out. The text is a plain
// array, so a jump has no destructor to skip.
struct PngContext {
    CStreamBaseI* in = nullptr;
    CStreamBaseO* out = nullptr;
    char error[200] = "";
};

// Keeps the first message, since a later one is more likely a consequence than the cause; text
// beyond 199 characters is cut. libpng forbids an error handler to return, so control goes to the
// setjmp in DecodePng or EncodePng.
void PngError(png_structp png, png_const_charp msg) {
    auto* ctx = static_cast<PngContext*>(png_get_error_ptr(png));
    if (ctx->error[0] == 0) std::snprintf(ctx->error, sizeof ctx->error, "%s", msg);
    png_longjmp(png, 1);
}

// Without a handler libpng would print warnings to stderr.
void PngWarning(png_structp, png_const_charp) {}

// A C++ exception must not travel through libpng's C frames, so it becomes a flag. png_error is
// called only after the catch block has ended, because jumping out of the block would skip the
// release of the exception object.
void PngRead(png_structp png, png_bytep data, size_t length) {
    auto* ctx = static_cast<PngContext*>(png_get_io_ptr(png));
    bool ok = false;
    try {
        ok = ReadExact(*ctx->in, data, length);
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) png_error(png, "file is truncated");
}

void PngWrite(png_structp png, png_bytep data, size_t length) {
    auto* ctx = static_cast<PngContext*>(png_get_io_ptr(png));
    bool ok = false;
    try {
        ok = WriteAll(*ctx->out, data, length);
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) png_error(png, "write failed");
}

// An empty function rather than null: for null libpng installs its own flush, which treats the I/O
// pointer as a FILE.
void PngFlush(png_structp) {}

struct PngDecoded {
    png_uint_32 width = 0, height = 0;
    std::vector<unsigned char> bgra;  // 4 bytes per pixel, row 0 at the top
    // Tells a refused size from a libpng error. Width and height are then set as well, so that
    // Read can build the message from them.
    bool tooLarge = false;
};

// Fills out; false with ctx.error set on failure. Plain C-style so that a longjmp skips nothing.
bool DecodePng(PngContext& ctx, PngDecoded& out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &ctx, PngError, PngWarning);
    if (!png) return std::snprintf(ctx.error, sizeof ctx.error, "out of memory"), false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return std::snprintf(ctx.error, sizeof ctx.error, "out of memory"), false;
    }
    // Returns 0 at first and 1 when PngError jumps here. It stands after both structs are created,
    // so one cleanup frees both.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &ctx, PngRead);
    // Read has already taken the 8 signature bytes from the stream; without this call libpng would
    // look for them in the bytes that follow.
    png_set_sig_bytes(png, 8);
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    // Limits a single chunk buffer to 8 * 1048576 = 8388608 bytes.
    png_set_chunk_malloc_max(png, 8u << 20);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (!CheckSize(w, h).empty()) {
        out.width = w;
        out.height = h;
        out.tooLarge = true;
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // The transforms from here on bring every colour type to 8-bit blue, green, red, alpha.
    int colour = png_get_color_type(png, info);
    png_set_expand(png);  // palette and low-depth grey to 8 bits, tRNS to alpha
    png_set_strip_16(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_bgr(png);
    // Adds an opaque fourth byte only where the image has no alpha channel, so alpha gained from
    // tRNS is kept.
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The buffer is sized for 4 bytes per pixel, 400 for a row of 100; a longer row would be
    // written past its end.
    if (png_get_rowbytes(png, info) != std::size_t(w) * 4) png_error(png, "unexpected row layout");
    std::size_t rowBytes = std::size_t(w) * 4;
    bool grown = true;
    if (passes > 1) {
        // Interlaced rows arrive pass after pass: the whole image must be there from the start.
        try {
            out.bgra.resize(rowBytes * h);
        } catch (const std::exception&) {
            grown = false;
        }
        if (!grown) png_error(png, "out of memory");
        // Every pass visits all rows, and libpng merges the new pixels into what earlier passes
        // left there.
        for (int p = 0; p < passes; ++p)
            for (png_uint_32 y = 0; y < h; ++y) png_read_row(png, out.bgra.data() + rowBytes * y, nullptr);
    } else {
        // Rows one by one: a file that ends early has cost only the rows it held.
        for (png_uint_32 y = 0; y < h; ++y) {
            try {
                out.bgra.resize(rowBytes * (y + 1));
            } catch (const std::exception&) {
                grown = false;
            }
            if (!grown) png_error(png, "out of memory");
            // The row address is computed anew each time, because the resize may have moved the
            // buffer.
            png_read_row(png, out.bgra.data() + rowBytes * y, nullptr);
        }
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    out.width = w;
    out.height = h;
    return true;
}

bool EncodePng(PngContext& ctx, const CImagePixel& image, bool alpha) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &ctx, PngError, PngWarning);
    if (!png) return std::snprintf(ctx.error, sizeof ctx.error, "out of memory"), false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return std::snprintf(ctx.error, sizeof ctx.error, "out of memory"), false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &ctx, PngWrite, PngFlush);
    unsigned w = image.GetWidth(), h = image.GetHeight();
    png_set_IHDR(png, info, w, h, 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Memory holds blue first while PNG stores red first.
    png_set_bgr(png);
    if (!alpha) png_set_filler(png, 0, PNG_FILLER_AFTER);  // drops the fourth byte of each pixel
    const CiColor* px = image.GetBuffer();
    for (unsigned y = 0; y < h; ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(px + std::size_t(y) * w));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool PNGImage::Read(CStreamBaseI& in) {
    try {
        unsigned char sig[8];
        if (!ReadExact(in, sig, 8) || png_sig_cmp(sig, 0, 8) != 0) return Fail("PNG: not a PNG file (bad signature)");
        PngContext ctx;
        ctx.in = &in;
        // Lives in this frame, outside the one libpng jumps to, so its vector is freed normally
        // after a failed decode.
        PngDecoded dec;
        if (!DecodePng(ctx, dec)) {
            if (dec.tooLarge) return Fail("PNG: " + CheckSize(dec.width, dec.height));
            return Fail(std::string("PNG: ") + ctx.error);
        }
        m_Image.SetSize(dec.width, dec.height);
        // Relies on the image using the same layout: 4 bytes per pixel, rows without gaps, the top
        // row first.
        std::memcpy(m_Image.GetBuffer(), dec.bgra.data(), dec.bgra.size());
        return Succeed();
    } catch (const std::exception& e) {
        return Fail(std::string("PNG: ") + e.what());
    }
}

bool PNGImage::Write(CStreamBaseO& out) {
    try {
        if (m_Image.GetWidth() == 0 || m_Image.GetHeight() == 0) return Fail("PNG: empty image");
        PngContext ctx;
        ctx.out = &out;
        if (!EncodePng(ctx, m_Image, m_bAlpha)) return Fail(std::string("PNG: ") + ctx.error);
        return Succeed();
    } catch (const std::exception& e) {
        return Fail(std::string("PNG: ") + e.what());
    }
}

} // namespace qorb
