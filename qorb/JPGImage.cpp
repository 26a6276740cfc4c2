// JPEG through libjpeg(-turbo), with a source and a destination manager over the stream. libjpeg
// reports errors by error_exit, which longjmps back into DecodeJpeg/EncodeJpeg; the frames it jumps
// over hold no object with a destructor at that moment. The reader fills its buffer in blocks, so
// it may take bytes beyond the end of the image: JPEG files are read from file streams only.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <exception>

#include <jpeglib.h>
#include <jerror.h>

#include "qorb/ImageCodecUtil.h"
#include "qorb/ImageIO.h"

namespace qorb {

using namespace imageio;

namespace {

// Capacity of the input and the output buffer, and the size of every full output block.
constexpr std::size_t kBlock = 4096;

// mgr must stay the first member: libjpeg hands back only a pointer to it, and the callbacks cast
// that pointer to the whole struct. JpegSource and JpegDest depend on the same layout.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool dataEnded;  // the compressed data stopped before the image did
};

// The message is formatted before the jump because the setjmp branch copies it out. error_exit
// must not return, since libjpeg would carry on with broken state.
void JpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    cinfo->err->format_message(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

void JpegOutputMessage(j_common_ptr) {}

// libjpeg only warns when the scan data runs out and then fills the rest of the image with grey;
// for us that is a damaged file.
void JpegEmitMessage(j_common_ptr cinfo, int level) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    if (level < 0 && (cinfo->err->msg_code == JWRN_HIT_MARKER || cinfo->err->msg_code == JWRN_JPEG_EOF))
        err->dataEnded = true;
}

struct JpegSource {
    jpeg_source_mgr mgr;
    CStreamBaseI* in;
    JOCTET buffer[kBlock];
    bool ended;  // the stream ran out before the image did
};

void SrcInit(j_decompress_ptr) {}

// Never suspends: it returns TRUE with data in the buffer, real or faked. A stream exception
// counts as the end of the data, because it must not unwind through libjpeg's C frames.
boolean SrcFill(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<JpegSource*>(cinfo->src);
    unsigned got = 0;
    try {
        got = src->in->read(src->buffer, unsigned(kBlock));
    } catch (const std::exception&) {
        got = 0;
    }
    if (got == 0) {
        // A fake end-of-image marker lets libjpeg stop; the read is refused afterwards.
        src->ended = true;
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        got = 2;
    }
    src->mgr.next_input_byte = src->buffer;
    src->mgr.bytes_in_buffer = got;
    return TRUE;
}

// Skipping 5000 bytes with 1000 left in the buffer drops those, refills, and steps 4000 into a
// full block of 4096, leaving 96. If the stream ends, the loop stops with the fake marker still
// unread.
void SrcSkip(j_decompress_ptr cinfo, long count) {
    auto* src = reinterpret_cast<JpegSource*>(cinfo->src);
    while (count > 0) {
        if (long(src->mgr.bytes_in_buffer) >= count) {
            src->mgr.next_input_byte += count;
            src->mgr.bytes_in_buffer -= std::size_t(count);
            return;
        }
        count -= long(src->mgr.bytes_in_buffer);
        SrcFill(cinfo);
        if (src->ended) return;
    }
}

void SrcTerm(j_decompress_ptr) {}

struct JpegDest {
    jpeg_destination_mgr mgr;
    CStreamBaseO* out;
    JOCTET buffer[kBlock];
};

void DstInit(j_compress_ptr cinfo) {
    auto* dst = reinterpret_cast<JpegDest*>(cinfo->dest);
    dst->mgr.next_output_byte = dst->buffer;
    dst->mgr.free_in_buffer = kBlock;
}

// Turns a stream exception into false to keep it out of libjpeg's C frames; the callers then raise
// a libjpeg error instead.
bool DstSend(JpegDest* dst, std::size_t n) {
    try {
        return WriteAll(*dst->out, dst->buffer, n);
    } catch (const std::exception&) {
        return false;
    }
}

// libjpeg calls this when the buffer is full and expects all kBlock bytes to go out, whatever
// free_in_buffer says. On a failed write error_exit jumps away, so the buffer is not reset.
boolean DstEmpty(j_compress_ptr cinfo) {
    auto* dst = reinterpret_cast<JpegDest*>(cinfo->dest);
    if (!DstSend(dst, kBlock)) {
        cinfo->err->msg_code = JERR_FILE_WRITE;
        cinfo->err->error_exit(reinterpret_cast<j_common_ptr>(cinfo));
    }
    DstInit(cinfo);
    return TRUE;
}

// Runs from jpeg_finish_compress and sends the part block that is left: with 4000 bytes free, 96
// go out.
void DstTerm(j_compress_ptr cinfo) {
    auto* dst = reinterpret_cast<JpegDest*>(cinfo->dest);
    if (!DstSend(dst, kBlock - dst->mgr.free_in_buffer)) {
        cinfo->err->msg_code = JERR_FILE_WRITE;
        cinfo->err->error_exit(reinterpret_cast<j_common_ptr>(cinfo));
    }
}

// Lives in the caller's frame, so a longjmp inside DecodeJpeg leaves it intact. width and height
// are set on success alone; px may hold some rows after a failure.
struct JpegDecoded {
    unsigned width = 0, height = 0;
    std::vector<std::uint32_t> px;
    char why[JMSG_LENGTH_MAX + 64] = "";
};

bool DecodeJpeg(CStreamBaseI& in, JpegDecoded& out) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    JpegSource src;
    // The zeroed bytes_in_buffer makes libjpeg call SrcFill for its first byte.
    std::memset(&src, 0, sizeof src);
    src.in = &in;
    src.mgr.init_source = SrcInit;
    src.mgr.fill_input_buffer = SrcFill;
    src.mgr.skip_input_data = SrcSkip;
    src.mgr.resync_to_restart = jpeg_resync_to_restart;
    src.mgr.term_source = SrcTerm;
    // jpeg_std_error installs the default handlers, so the replacements must come after it, and
    // before jpeg_create_decompress, which can already report an error.
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegErrorExit;
    err.mgr.output_message = JpegOutputMessage;
    err.mgr.emit_message = JpegEmitMessage;
    err.message[0] = 0;
    err.dataEnded = false;
    std::vector<JSAMPLE>* volatile rowBuf = nullptr;  // owned below, freed on every path (volatile: read after longjmp)
    if (setjmp(err.jump)) {
        std::snprintf(out.why, sizeof out.why, "%s", err.message);
        jpeg_destroy_decompress(&cinfo);
        delete rowBuf;
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.src = &src.mgr;
    // libjpeg's own working memory (a progressive image keeps all its coefficients) is bounded too.
    cinfo.mem->max_memory_to_use = 512L << 20;
    jpeg_read_header(&cinfo, TRUE);
    if (src.ended) {
        std::snprintf(out.why, sizeof out.why, "file is truncated");
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    {
        // Checked before jpeg_start_decompress, which allocates by these dimensions.
        std::string bad = CheckSize(cinfo.image_width, cinfo.image_height);  // gone before any longjmp
        if (!bad.empty()) {
            std::snprintf(out.why, sizeof out.why, "%s", bad.c_str());
            jpeg_destroy_decompress(&cinfo);
            return false;
        }
    }
    // libjpeg turns YCCK into CMYK but neither into BGRA, so these two are converted in the row
    // loop. Both output forms have four samples per pixel, which the size of the row buffer relies
    // on.
    bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg_start_decompress(&cinfo);
    unsigned w = cinfo.output_width, h = cinfo.output_height;
    rowBuf = new std::vector<JSAMPLE>(std::size_t(w) * 4);
    while (cinfo.output_scanline < h) {
        JSAMPROW row = rowBuf->data();
        jpeg_read_scanlines(&cinfo, &row, 1);
        // Tested before the row is used, so the filler for lost data never reaches px.
        if (src.ended || err.dataEnded) break;
        const JSAMPLE* p = rowBuf->data();
        // Rows are appended as they decode: a truncated file never costs the full image.
        bool grown = true;
        // No libjpeg call is made inside the try, so a longjmp cannot cross it; a failed push_back
        // is noted and cleaned up below.
        try {
            for (unsigned x = 0; x < w; ++x, p += 4) {
                if (cmyk) {
                    // Adobe writes CMYK inverted: each sample is 255 - ink.
                    unsigned k = p[3];
                    // With p[0] = 200 and k = 128, red is 200 * 128 / 255 = 100; k = 0, full black
                    // ink, gives black.
                    out.px.push_back(PackBGRA(p[0] * k / 255, p[1] * k / 255, p[2] * k / 255, 255));
                } else {
                    out.px.push_back(PackBGRA(p[2], p[1], p[0], 255));
                }
            }
        } catch (const std::exception&) {
            grown = false;
        }
        if (!grown) {
            std::snprintf(out.why, sizeof out.why, "out of memory");
            jpeg_destroy_decompress(&cinfo);
            delete rowBuf;
            return false;
        }
    }
    // Asked before jpeg_finish_decompress: the flags are not looked at afterwards, so an end
    // marker found missing there does not refuse a complete image.
    if (src.ended || err.dataEnded) {
        std::snprintf(out.why, sizeof out.why, "file is truncated or its image data is damaged");
        jpeg_destroy_decompress(&cinfo);
        delete rowBuf;
        return false;
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    delete rowBuf;
    out.width = w;
    out.height = h;
    return true;
}

bool EncodeJpeg(CStreamBaseO& stream, const CImagePixel& image, int quality, int components, char* why, std::size_t whySize) {
    jpeg_compress_struct cinfo;
    JpegError err;
    JpegDest dst;
    std::memset(&dst, 0, sizeof dst);
    dst.out = &stream;
    dst.mgr.init_destination = DstInit;
    dst.mgr.empty_output_buffer = DstEmpty;
    dst.mgr.term_destination = DstTerm;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegErrorExit;
    err.mgr.output_message = JpegOutputMessage;
    err.message[0] = 0;
    // Stays null for colour, which is how the row loop chooses its path.
    std::vector<JSAMPLE>* volatile grey = nullptr;
    if (setjmp(err.jump)) {
        std::snprintf(why, whySize, "%s", err.message);
        jpeg_destroy_compress(&cinfo);
        delete grey;
        return false;
    }
    jpeg_create_compress(&cinfo);
    cinfo.dest = &dst.mgr;
    unsigned w = image.GetWidth(), h = image.GetHeight();
    cinfo.image_width = w;
    cinfo.image_height = h;
    if (components == 1) {
        cinfo.input_components = 1;
        cinfo.in_color_space = JCS_GRAYSCALE;
    } else {
        cinfo.input_components = 4;
        cinfo.in_color_space = JCS_EXT_BGRX;
    }
    // The defaults depend on in_color_space and include a quality, so the colour space is set
    // before this call and the quality after it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    if (components == 1) grey = new std::vector<JSAMPLE>(w);
    const CiColor* px = image.GetBuffer();
    while (cinfo.next_scanline < h) {
        const CiColor* src = px + std::size_t(cinfo.next_scanline) * w;
        JSAMPROW row;
        if (grey) {
            // The weights add up to 1000 and the 500 rounds to nearest: pure red gives (299 * 255
            // + 500) / 1000 = 76, white gives 255.
            for (unsigned x = 0; x < w; ++x)
                (*grey)[x] = JSAMPLE((299 * src[x][2] + 587 * src[x][1] + 114 * src[x][0] + 500) / 1000);
            row = grey->data();
        } else {
            row = const_cast<JSAMPROW>(reinterpret_cast<const JSAMPLE*>(src));
        }
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // Flushes through DstTerm, so a write error can still jump back from here; grey is freed only
    // afterwards.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    delete grey;
    return true;
}

} // namespace

// Decodes into a local JpegDecoded and calls Commit only after full success, which keeps a failed
// read away from the image. Only the first byte is tested here; libjpeg checks the rest of the
// signature.
bool JPGImage::Read(CStreamBaseI& in) {
    try {
        if (in.peek() != 0xFF) return Fail("JPEG: not a JPEG file (bad signature)");
        JpegDecoded dec;
        if (!DecodeJpeg(in, dec)) return Fail(std::string("JPEG: ") + dec.why);
        Commit(m_Image, dec.width, dec.height, dec.px);
        return Succeed();
    } catch (const std::exception& e) {
        return Fail(std::string("JPEG: ") + e.what());
    }
}

// The refusals come before anything is written, but an error during encoding can leave part of a
// JPEG in the stream.
bool JPGImage::Write(CStreamBaseO& out) {
    try {
        if (m_Image.GetWidth() == 0 || m_Image.GetHeight() == 0) return Fail("JPEG: empty image");
        if (m_Image.GetWidth() > JPEG_MAX_DIMENSION || m_Image.GetHeight() > JPEG_MAX_DIMENSION)
            return Fail("JPEG: image too large for the format");
        if (m_nComponents != 1 && m_nComponents != 3)
            return Fail("JPEG: cannot write " + std::to_string(m_nComponents) + " components");
        int quality = m_nQuality < 0 ? 0 : (m_nQuality > 100 ? 100 : m_nQuality);
        char why[JMSG_LENGTH_MAX] = "";
        if (!EncodeJpeg(out, m_Image, quality, m_nComponents, why, sizeof why)) return Fail(std::string("JPEG: ") + why);
        return Succeed();
    } catch (const std::exception& e) {
        return Fail(std::string("JPEG: ") + e.what());
    }
}

} // namespace qorb
