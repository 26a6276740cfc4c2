#pragma once
// Image-file codecs. A codec is built on the spot around an image and handed a stream; it reads and
// writes through the stream's raw read and write only, so an image embedded in a larger record is
// read without losing the bytes that follow it. Read leaves the image unchanged when it fails.
#include <string>

#include "qorb/Image.h"

namespace qorb {

class CStreamBaseI;
class CStreamBaseO;

class CImageIO {
public:
    explicit CImageIO(CImagePixel& image) : m_Image(image) {}
    CImageIO(const CImageIO& other) : m_Image(other.m_Image) {}
    CImageIO& operator=(const CImageIO&) { return *this; }  // keeps its own image
    virtual ~CImageIO() = default;

    virtual bool Read(CStreamBaseI& in) = 0;
    virtual bool Write(CStreamBaseO& out) = 0;

    // Why the last Read or Write failed; empty after a success.
    const std::string& GetError() const { return m_sError; }

protected:
    bool Fail(std::string why);
    bool Succeed() { m_sError.clear(); return true; }

    CImagePixel& m_Image;
    std::string m_sError;
};

// Windows bitmap. Writes 24 or 32 bits per pixel, rows bottom-up unless topDown; with fileHeader
// false the record starts at the info header (a bare DIB) both when written and when read. Reads
// uncompressed 1, 4, 8, 16, 24 and 32-bit files (and bit-field masks) and consumes exactly the
// bytes up to the end of the pixel rows.
class BMPImage : public CImageIO {
public:
    BMPImage(CImagePixel& image, int bits = 24, bool topDown = false, bool fileHeader = true)
        : CImageIO(image), m_nBits(bits), m_bTopDown(topDown), m_bFileHeader(fileHeader) {}
    BMPImage(const BMPImage& o) = default;
    BMPImage& operator=(const BMPImage& o) {
        m_nBits = o.m_nBits;
        m_bTopDown = o.m_bTopDown;
        m_bFileHeader = o.m_bFileHeader;
        return *this;
    }
    bool Read(CStreamBaseI& in) override;
    bool Write(CStreamBaseO& out) override;

private:
    int m_nBits;
    bool m_bTopDown;
    bool m_bFileHeader;
};

// JPEG through libjpeg: quality 0-100, components 3 (colour) or 1 (grey) when writing.
class JPGImage : public CImageIO {
public:
    JPGImage(CImagePixel& image, int quality = 75, int components = 3)
        : CImageIO(image), m_nQuality(quality), m_nComponents(components) {}
    JPGImage(const JPGImage& o) = default;
    JPGImage& operator=(const JPGImage& o) {
        m_nQuality = o.m_nQuality;
        m_nComponents = o.m_nComponents;
        return *this;
    }
    bool Read(CStreamBaseI& in) override;
    bool Write(CStreamBaseO& out) override;

private:
    int m_nQuality;
    int m_nComponents;
};

// PNG through libpng; writes RGBA when alpha is kept, else RGB.
class PNGImage : public CImageIO {
public:
    PNGImage(CImagePixel& image, bool alpha = true) : CImageIO(image), m_bAlpha(alpha) {}
    PNGImage(const PNGImage& o) = default;
    PNGImage& operator=(const PNGImage& o) {
        m_bAlpha = o.m_bAlpha;
        return *this;
    }
    bool Read(CStreamBaseI& in) override;
    bool Write(CStreamBaseO& out) override;

private:
    bool m_bAlpha;
};

// Portable pixmap: writes binary P6; reads P6 and plain P3, 8 or 16 bits per sample.
class PPMImage : public CImageIO {
public:
    explicit PPMImage(CImagePixel& image) : CImageIO(image) {}
    PPMImage(const PPMImage& o) = default;
    PPMImage& operator=(const PPMImage&) { return *this; }
    bool Read(CStreamBaseI& in) override;
    bool Write(CStreamBaseO& out) override;
};

// Truevision Targa: writes uncompressed 24 or 32-bit true colour, top-left origin; reads
// uncompressed and run-length true-colour and grey images of 8, 15/16, 24 and 32 bits.
class TGAImage : public CImageIO {
public:
    TGAImage(CImagePixel& image, int bits = 32) : CImageIO(image), m_nBits(bits) {}
    TGAImage(const TGAImage& o) = default;
    TGAImage& operator=(const TGAImage& o) {
        m_nBits = o.m_nBits;
        return *this;
    }
    bool Read(CStreamBaseI& in) override;
    bool Write(CStreamBaseO& out) override;

private:
    int m_nBits;
};

} // namespace qorb
