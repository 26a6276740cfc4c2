#pragma once
// Bitmaps and image lists as the toolbars use them: a bitmap resource read into a 24-bit image, the
// two image treatments of the old bitmap kit (disabled: grey and lighter; not active: a little
// lighter), and lists of equal-sized images where one colour of the source is transparent.
#include "platform/WinTypes.h"

#include <QImage>

#include <vector>

constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILC_COLOR24 = 0x0018;

class CBitmap {
public:
    virtual ~CBitmap() = default;
    // The bitmap resource through the resource chain; FALSE when there is none or it cannot be read.
    BOOL LoadBitmap(UINT nIDResource);
    BOOL DeleteObject();
    BOOL IsLoaded() const { return !m_image.isNull(); }
    CSize GetSize() const { return CSize(m_image.width(), m_image.height()); }
    // The pixels, opaque, 8 bits per channel.
    const QImage& GetImage() const { return m_image; }

protected:
    QImage m_image;
};

class CEnBitmap : public CBitmap {
public:
    explicit CEnBitmap(COLORREF crBkgnd = RGB(255, 255, 255)) : m_crBkgnd(crBkgnd) {}
    // Every pixel but those of the mask colour becomes a light grey; the mask colour stays.
    BOOL MakeDisabled(COLORREF crMask);
    // Every pixel but those of the mask colour is lightened a little; the mask colour stays.
    BOOL MakeNotActive(COLORREF crMask);
    COLORREF GetBackgroundColor() const { return m_crBkgnd; }

private:
    COLORREF m_crBkgnd;
};

class CImageList {
public:
    BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
    BOOL DeleteImageList();
    BOOL IsCreated() const { return m_cx > 0; }
    // Cuts the bitmap into images of the list's size, left to right; with ILC_MASK the mask colour
    // becomes transparent. The index of the first image added, -1 on failure.
    int Add(const CBitmap* pBitmap, COLORREF crMask);
    int GetImageCount() const { return int(m_images.size()); }
    CSize GetImageSize() const { return CSize(m_cx, m_cy); }
    // Image nImage with its transparency (a null image for an index out of range).
    QImage GetImage(int nImage) const;

private:
    int m_cx = 0, m_cy = 0;
    UINT m_flags = 0;
    std::vector<QImage> m_images;
};
