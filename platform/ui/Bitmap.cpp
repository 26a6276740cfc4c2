/*
 * Loads bitmap resources into 32-bit images, recolours them for button states and cuts them into
 * images of equal size. Pixels go from LoadBitmap into m_image, optionally through MakeDisabled or
 * MakeNotActive, and then through Add into a list that Create has given its size. The mask colour
 * ties the steps together: the treatments leave its pixels alone and keep others from turning into
 * it, so Add can still tell which ones to make transparent.
 */
#include "platform/ui/Bitmap.h"

#include "platform/Resources.h"

#include <algorithm>

namespace {

QRgb ToRgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

// A treated pixel must not turn into the mask colour, or it would vanish from the button.
QRgb AvoidMask(QRgb p, QRgb mask) {
    if ((p & 0xFFFFFF) != (mask & 0xFFFFFF)) return p;
    // Each channel moves by one: C0C0C0 becomes BFBFBF, and a channel at 0 goes up to 1.
    auto step = [](int v) { return v > 0 ? v - 1 : v + 1; };
    return qRgb(step(qRed(p)), step(qGreen(p)), step(qBlue(p)));
}

template <class F>
BOOL Treat(QImage& img, COLORREF crMask, F f) {
    if (img.isNull()) return FALSE;
    const QRgb mask = ToRgb(crMask) & 0xFFFFFF;
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            if ((row[x] & 0xFFFFFF) == mask) continue;
            row[x] = AvoidMask(f(row[x]) | 0xFF000000u, mask);
        }
    }
    return TRUE;
}

} // namespace

BOOL CBitmap::LoadBitmap(UINT nIDResource) {
    const platform::ResFile* f = platform::FindResFile(platform::ResFileKind::Bitmap, nIDResource);
    if (!f) return FALSE;
    QImage img;
    if (!img.loadFromData(f->bytes.data(), int(f->bytes.size()))) return FALSE;
    // Treat and CImageList::Add read rows as QRgb, so the pixels must be 32 bits wide whatever the
    // resource held.
    m_image = img.convertToFormat(QImage::Format_RGB32);
    return TRUE;
}

BOOL CBitmap::DeleteObject() {
    const BOOL had = IsLoaded();
    m_image = QImage();
    return had;
}

BOOL CEnBitmap::MakeDisabled(COLORREF crMask) {
    return Treat(m_image, crMask, [](QRgb p) {
        const int grey = (30 * qRed(p) + 59 * qGreen(p) + 11 * qBlue(p)) / 100;
        // Moves the grey two fifths of the way to white: 0 becomes 102 and 255 stays.
        const int light = grey + (255 - grey) * 2 / 5;
        return qRgb(light, light, light);
    });
}

BOOL CEnBitmap::MakeNotActive(COLORREF crMask) {
    return Treat(m_image, crMask, [](QRgb p) {
        auto lift = [](int v) { return v + (255 - v) / 5; };
        return qRgb(lift(qRed(p)), lift(qGreen(p)), lift(qBlue(p)));
    });
}

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow) {
    (void)nGrow;
    if (cx <= 0 || cy <= 0) return FALSE;
    m_cx = cx;
    m_cy = cy;
    m_flags = nFlags;
    m_images.clear();
    // A negative count would turn into a huge size_t.
    m_images.reserve(size_t(std::max(0, nInitial)));
    return TRUE;
}

BOOL CImageList::DeleteImageList() {
    const BOOL had = IsCreated();
    m_images.clear();
    // A zero width makes IsCreated false, so Add returns before dividing by it.
    m_cx = m_cy = 0;
    return had;
}

int CImageList::Add(const CBitmap* pBitmap, COLORREF crMask) {
    if (!IsCreated() || !pBitmap || !pBitmap->IsLoaded()) return -1;
    const QImage& src = pBitmap->GetImage();
    // Whole images only: a width of 70 with m_cx 16 gives 4, and the last 6 columns are dropped.
    const int count = src.width() / m_cx;
    if (count == 0) return -1;
    const int first = GetImageCount();
    const QRgb mask = ToRgb(crMask) & 0xFFFFFF;
    for (int i = 0; i < count; ++i) {
        QImage img(m_cx, m_cy, QImage::Format_ARGB32);
        // Rows that a shorter source does not reach stay transparent.
        img.fill(Qt::transparent);
        for (int y = 0; y < std::min(m_cy, src.height()); ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y)) + i * m_cx;
            auto* out = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < m_cx; ++x) {
                const QRgb p = in[x] | 0xFF000000u;
                out[x] = (m_flags & ILC_MASK) && (p & 0xFFFFFF) == mask ? 0u : p;
            }
        }
        m_images.push_back(std::move(img));
    }
    return first;
}

QImage CImageList::GetImage(int nImage) const {
    if (nImage < 0 || nImage >= GetImageCount()) return QImage();
    return m_images[size_t(nImage)];
}
