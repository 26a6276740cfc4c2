#include "qorb/Image.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qorb {

namespace {

inline unsigned char Ch(const CiColor& c, int i) { return (unsigned char)((std::uint32_t((unsigned long)c) >> (8 * i)) & 0xFF); }

inline CiColor Pack(unsigned b, unsigned g, unsigned r, unsigned a) {
    return CiColor((unsigned long)((a << 24) | (r << 16) | (g << 8) | b));
}

} // namespace

void CImagePixel::SetSize(unsigned width, unsigned height) {
    if (width == 0 || height == 0) {
        m_Pixels.clear();
        m_nWidth = m_nHeight = 0;
        return;
    }
    std::uint64_t n = std::uint64_t(width) * height;
    if (n > 0xFFFFFFFFu) throw std::length_error("image too large");
    m_Pixels.resize(unsigned(n));
    m_nWidth = width;
    m_nHeight = height;
    Fill(CiColor((unsigned long)0));
}

void CImagePixel::Fill(const CiColor& c) {
    CiColor v = c;
    std::fill(m_Pixels.begin(), m_Pixels.end(), v);
}

template <class Pred>
bool CImagePixel::AnyNeighbour(unsigned x, unsigned y, Pred pred) const {
    if (x > 0 && pred((*this)(x - 1, y))) return true;
    if (x + 1 < m_nWidth && pred((*this)(x + 1, y))) return true;
    if (y > 0 && pred((*this)(x, y - 1))) return true;
    if (y + 1 < m_nHeight && pred((*this)(x, y + 1))) return true;
    return false;
}

bool CImagePixel::IsAroundExistBlack(unsigned x, unsigned y) const {
    return AnyNeighbour(x, y, [](const CiColor& c) { return Ch(c, 0) == 0 && Ch(c, 1) == 0 && Ch(c, 2) == 0; });
}

bool CImagePixel::IsAroundExistWhite(unsigned x, unsigned y) const {
    return AnyNeighbour(x, y, [](const CiColor& c) { return Ch(c, 0) == 255 && Ch(c, 1) == 255 && Ch(c, 2) == 255; });
}

bool CImagePixel::IsAroundExistTrans(unsigned x, unsigned y) const {
    return AnyNeighbour(x, y, [](const CiColor& c) { return Ch(c, 3) == 0; });
}

CiColor CImagePixel::GetBestColor(double x, double y) const {
    unsigned ix = unsigned(x), iy = unsigned(y);
    double fx = x - ix, fy = y - iy;
    if (ix == m_nWidth - 1) fx = 0;
    if (iy == m_nHeight - 1) fy = 0;
    unsigned ix1 = ix + 1 < m_nWidth ? ix + 1 : ix;
    unsigned iy1 = iy + 1 < m_nHeight ? iy + 1 : iy;
    const CiColor& p00 = (*this)(ix, iy);
    const CiColor& p10 = (*this)(ix1, iy);
    const CiColor& p01 = (*this)(ix, iy1);
    const CiColor& p11 = (*this)(ix1, iy1);
    double w00 = (1 - fx) * (1 - fy), w10 = fx * (1 - fy), w01 = (1 - fx) * fy, w11 = fx * fy;
    unsigned out[4];
    for (int c = 0; c < 4; ++c) {
        out[c] = unsigned(int(Ch(p00, c) * w00)) + unsigned(int(Ch(p10, c) * w10)) +
                 unsigned(int(Ch(p01, c) * w01)) + unsigned(int(Ch(p11, c) * w11));
    }
    return Pack(out[0], out[1], out[2], out[3]);
}

void IndexImage::SetSize(unsigned width, unsigned height) {
    if (width == 0 || height == 0) {
        m_Index.clear();
        m_nWidth = m_nHeight = 0;
        return;
    }
    std::uint64_t n = std::uint64_t(width) * height;
    if (n > 0xFFFFFFFFu) throw std::length_error("image too large");
    m_Index.resize(unsigned(n), 0);
    m_nWidth = width;
    m_nHeight = height;
}

void CopyImgBlender::operator()(CiColor& dst, const CiColor& src) const { dst = src; }

void AddImgBlender::operator()(CiColor& dst, const CiColor& src) const {
    unsigned v[4];
    for (int c = 0; c < 4; ++c) v[c] = std::min(unsigned(Ch(dst, c)) + Ch(src, c), 255u);
    dst = Pack(v[0], v[1], v[2], v[3]);
}

void DecImgBlender::operator()(CiColor& dst, const CiColor& src) const {
    unsigned v[4];
    for (int c = 0; c < 4; ++c) {
        int d = int(Ch(dst, c)) - int(Ch(src, c));
        v[c] = d >= 1 ? unsigned(d) : 0u;
    }
    dst = Pack(v[0], v[1], v[2], v[3]);
}

void AlphaImgBlender::operator()(CiColor& dst, const CiColor& src) const {
    unsigned a = Ch(src, 3);
    unsigned v[4];
    for (int c = 0; c < 3; ++c) v[c] = std::min(((255 - a) * Ch(dst, c) + a * Ch(src, c)) >> 8, 255u);
    v[3] = std::min(unsigned(Ch(dst, 3)) + a, 255u);
    dst = Pack(v[0], v[1], v[2], v[3]);
}

// ---- scalers ----

namespace {

bool ValidRect(const CImagePixel& dst, const CImagePixel& src, int x0, int y0, int x1, int y1) {
    if (dst.GetWidth() == 0 || dst.GetHeight() == 0) return false;
    if (x0 < 0 || y0 < 0 || x1 <= x0 || y1 <= y0) return false;
    return unsigned(x1) <= src.GetWidth() && unsigned(y1) <= src.GetHeight();
}

// Taps of one output position along one axis: the first source index and the normalised weights.
struct Taps {
    std::vector<int> first;
    std::vector<int> count;
    std::vector<double> weights;  // count[i] weights per output i, back to back
    std::vector<int> offset;
};

template <class Kernel>
Taps MakeTaps(int from, int length, unsigned outLen, double support, Kernel k) {
    Taps t;
    t.first.resize(outLen);
    t.count.resize(outLen);
    t.offset.resize(outLen);
    double scale = double(length) / outLen;
    double widen = std::max(scale, 1.0);  // widen the filter when shrinking so no pixel is skipped
    double reach = support * widen;
    for (unsigned i = 0; i < outLen; ++i) {
        double centre = from + (i + 0.5) * scale;
        int lo = std::max(from, int(std::floor(centre - reach)));
        int hi = std::min(from + length - 1, int(std::ceil(centre + reach)));
        t.first[i] = lo;
        t.offset[i] = int(t.weights.size());
        double sum = 0;
        for (int s = lo; s <= hi; ++s) {
            double w = k((s + 0.5 - centre) / widen);
            t.weights.push_back(w);
            sum += w;
        }
        int n = hi - lo + 1;
        if (sum == 0) {  // the kernel missed every pixel: take the nearest one
            for (int j = 0; j < n; ++j) t.weights[t.offset[i] + j] = 0;
            int nearest = std::clamp(int(std::floor(centre)), lo, hi);
            t.weights[t.offset[i] + (nearest - lo)] = 1;
        } else {
            for (int j = 0; j < n; ++j) t.weights[t.offset[i] + j] /= sum;
        }
        t.count[i] = n;
    }
    return t;
}

inline unsigned Clamp8(double v) { return unsigned(std::clamp(std::lround(v), 0L, 255L)); }

template <class Kernel>
bool Resample(CImagePixel& dst, const CImagePixel& src, int x0, int y0, int x1, int y1, double support, Kernel k) {
    if (!ValidRect(dst, src, x0, y0, x1, y1)) return false;
    unsigned dw = dst.GetWidth(), dh = dst.GetHeight();
    int sw = x1 - x0, sh = y1 - y0;
    Taps tx = MakeTaps(x0, sw, dw, support, k);
    Taps ty = MakeTaps(y0, sh, dh, support, k);
    // Horizontal pass over the source rows in use, then vertical pass into the destination.
    std::vector<double> mid(std::size_t(dw) * sh * 4);
    for (int y = 0; y < sh; ++y) {
        for (unsigned x = 0; x < dw; ++x) {
            double acc[4] = {0, 0, 0, 0};
            for (int j = 0; j < tx.count[x]; ++j) {
                const CiColor& c = src(unsigned(tx.first[x] + j), unsigned(y0 + y));
                double w = tx.weights[tx.offset[x] + j];
                for (int ch = 0; ch < 4; ++ch) acc[ch] += w * Ch(c, ch);
            }
            double* m = &mid[(std::size_t(y) * dw + x) * 4];
            for (int ch = 0; ch < 4; ++ch) m[ch] = acc[ch];
        }
    }
    for (unsigned y = 0; y < dh; ++y) {
        for (unsigned x = 0; x < dw; ++x) {
            double acc[4] = {0, 0, 0, 0};
            for (int j = 0; j < ty.count[y]; ++j) {
                const double* m = &mid[(std::size_t(ty.first[y] - y0 + j) * dw + x) * 4];
                double w = ty.weights[ty.offset[y] + j];
                for (int ch = 0; ch < 4; ++ch) acc[ch] += w * m[ch];
            }
            dst(x, y) = Pack(Clamp8(acc[0]), Clamp8(acc[1]), Clamp8(acc[2]), Clamp8(acc[3]));
        }
    }
    return true;
}

double Triangle(double t) {
    t = std::fabs(t);
    return t < 1 ? 1 - t : 0;
}

double CatmullRom(double t) {
    t = std::fabs(t);
    if (t < 1) return 1.5 * t * t * t - 2.5 * t * t + 1;
    if (t < 2) return -0.5 * t * t * t + 2.5 * t * t - 4 * t + 2;
    return 0;
}

double CubicBSpline(double t) {
    t = std::fabs(t);
    if (t < 1) return (4 - 6 * t * t + 3 * t * t * t) / 6;
    if (t < 2) return (2 - t) * (2 - t) * (2 - t) / 6;
    return 0;
}

} // namespace

bool ScaleNormalFunc::operator()(CImagePixel& dst, const CImagePixel& src, int x0, int y0, int x1, int y1) const {
    if (!ValidRect(dst, src, x0, y0, x1, y1)) return false;
    unsigned dw = dst.GetWidth(), dh = dst.GetHeight();
    std::uint64_t sw = unsigned(x1 - x0), sh = unsigned(y1 - y0);
    for (unsigned y = 0; y < dh; ++y) {
        unsigned sy = std::min(unsigned(y0 + ((2 * y + 1) * sh) / (2 * std::uint64_t(dh))), unsigned(y1 - 1));
        for (unsigned x = 0; x < dw; ++x) {
            unsigned sx = std::min(unsigned(x0 + ((2 * x + 1) * sw) / (2 * std::uint64_t(dw))), unsigned(x1 - 1));
            dst(x, y) = src(sx, sy);
        }
    }
    return true;
}

bool ScaleBilinearFunc::operator()(CImagePixel& dst, const CImagePixel& src, int x0, int y0, int x1, int y1) const {
    return Resample(dst, src, x0, y0, x1, y1, 1.0, Triangle);
}

bool ScaleBicubicFunc::operator()(CImagePixel& dst, const CImagePixel& src, int x0, int y0, int x1, int y1) const {
    return Resample(dst, src, x0, y0, x1, y1, 2.0, CatmullRom);
}

bool ScaleBicubicSplFunc::operator()(CImagePixel& dst, const CImagePixel& src, int x0, int y0, int x1, int y1) const {
    return Resample(dst, src, x0, y0, x1, y1, 2.0, CubicBSpline);
}

} // namespace qorb
