#pragma once
// Raster images of the base library: the pixel buffer, the palette image, the pixel blenders and the
// scalers. Row 0 is the top row, as in image files; an OpenGL upload turns the rows over itself.
#include <cstdint>

#include "qorb/Color.h"
#include "qorb/cvector.h"

namespace qorb {

// Largest image a reader accepts: a side of 32768 pixels and 64 Mi pixels in all (256 MiB of
// pixels). Files claiming more are refused before any pixel memory is taken.
constexpr unsigned kMaxImageSide = 32768;
constexpr std::uint64_t kMaxImagePixels = std::uint64_t(1) << 26;

class CImagePixel {
public:
    CImagePixel() = default;
    CImagePixel(const CImagePixel&) = default;
    CImagePixel& operator=(const CImagePixel&) = default;
    ~CImagePixel() = default;

    // New pixels are transparent black; a size of zero on either side empties the image.
    void SetSize(unsigned width, unsigned height);
    unsigned GetWidth() const { return m_nWidth; }
    unsigned GetHeight() const { return m_nHeight; }

    CiColor* GetBuffer() { return m_Pixels.begin(); }
    const CiColor* GetBuffer() const { return m_Pixels.begin(); }
    CiColor* GetBufferEnd() { return m_Pixels.end(); }
    const CiColor* GetBufferEnd() const { return m_Pixels.end(); }

    CiColor& operator()(unsigned x, unsigned y) { return m_Pixels[int(m_nWidth * y + x)]; }
    const CiColor& operator()(unsigned x, unsigned y) const { return m_Pixels[int(m_nWidth * y + x)]; }

    void Fill(const CiColor& c);

    // Whether one of the four direct neighbours of (x, y), not (x, y) itself, is black, white or
    // fully transparent.
    bool IsAroundExistBlack(unsigned x, unsigned y) const;
    bool IsAroundExistWhite(unsigned x, unsigned y) const;
    bool IsAroundExistTrans(unsigned x, unsigned y) const;

    // Bilinear sample; each weighted term is truncated before the sum, so the result never
    // exceeds the largest of the four pixels.
    CiColor GetBestColor(double x, double y) const;

private:
    template <class Pred>
    bool AnyNeighbour(unsigned x, unsigned y, Pred pred) const;

    double m_dReserved0 = 0;  // carried with the image, no member interprets them
    double m_dReserved1 = 0;
    cvector<CiColor> m_Pixels;
    unsigned m_nWidth = 0;
    unsigned m_nHeight = 0;
};

class IndexImage {
public:
    IndexImage() = default;
    IndexImage(const IndexImage&) = default;
    IndexImage& operator=(const IndexImage&) = default;

    void SetSize(unsigned width, unsigned height);
    unsigned Width() const { return m_nWidth; }
    unsigned Height() const { return m_nHeight; }

    CiColor& Palette(int i) { return m_Palette[i]; }
    const CiColor& Palette(int i) const { return m_Palette[i]; }
    cvector<CiColor>& GetPalette() { return m_Palette; }

    unsigned char& operator()(unsigned x, unsigned y) { return m_Index[int(m_nWidth * y + x)]; }
    unsigned char operator()(unsigned x, unsigned y) const { return m_Index[int(m_nWidth * y + x)]; }

private:
    cvector<CiColor> m_Palette;
    cvector<unsigned char> m_Index;
    unsigned m_nWidth = 0;
    unsigned m_nHeight = 0;
};

// Pixel blenders: each combines a source colour into a destination colour, channel by channel.
class CPixelBlender {
public:
    virtual ~CPixelBlender() = default;
    virtual void operator()(CiColor& dst, const CiColor& src) const = 0;
};

class CopyImgBlender : public CPixelBlender {
public:
    void operator()(CiColor& dst, const CiColor& src) const override;
};

// Every channel, alpha included, saturates at 255.
class AddImgBlender : public CPixelBlender {
public:
    void operator()(CiColor& dst, const CiColor& src) const override;
};

// Every channel, alpha included, becomes d - s when that is at least 1, else 0.
class DecImgBlender : public CPixelBlender {
public:
    void operator()(CiColor& dst, const CiColor& src) const override;
};

// Colour ((255 - a)·d + a·s) >> 8 with a the source alpha; alpha adds up, saturating at 255.
class AlphaImgBlender : public CPixelBlender {
public:
    void operator()(CiColor& dst, const CiColor& src) const override;
};

// Scalers: resample the source rectangle [x0, x1) × [y0, y1) onto the whole destination, whose size
// the caller has set. False when the destination is empty or the rectangle is empty or leaves the
// source.
class ImageScaler {
public:
    virtual ~ImageScaler() = default;
    virtual bool operator()(CImagePixel& dst, const CImagePixel& src, int x0, int y0, int x1, int y1) const = 0;
};

class ScaleNormalFunc : public ImageScaler {  // nearest neighbour
public:
    bool operator()(CImagePixel& dst, const CImagePixel& src, int x0, int y0, int x1, int y1) const override;
};

class ScaleBilinearFunc : public ImageScaler {  // area-aware bilinear (box filter when shrinking)
public:
    bool operator()(CImagePixel& dst, const CImagePixel& src, int x0, int y0, int x1, int y1) const override;
};

class ScaleBicubicFunc : public ImageScaler {  // Catmull-Rom cubic
public:
    bool operator()(CImagePixel& dst, const CImagePixel& src, int x0, int y0, int x1, int y1) const override;
};

class ScaleBicubicSplFunc : public ImageScaler {  // cubic B-spline (smoothing)
public:
    bool operator()(CImagePixel& dst, const CImagePixel& src, int x0, int y0, int x1, int y1) const override;
};

} // namespace qorb
