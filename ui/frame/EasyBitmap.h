#pragma once
// Thumbnails of image files for the texture library: the file read by the base library's reader for
// its extension (".jpg", ".bmp", ".tga", ".png", any case), then scaled into a square of N x N pixels
// by the nearest source pixel. Made thumbnails are kept by path, size and modification time, so a
// second listing of the same files decodes nothing.
#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/CString.h"

namespace qorb {
class CImagePixel;
}

class CEasyBitmap {
public:
    static constexpr int kMaxThumbSize = 1024;

    virtual ~CEasyBitmap() = default;

    // False when the extension has no reader, the file cannot be decoded, or N is outside
    // 1 .. kMaxThumbSize; the object then holds nothing.
    bool LoadThumbnail(const CString& path, int N);
    // The N x N thumbnail of image: 24-bit rows top-down (blue, green, red; rows padded to 4 bytes).
    // Destination (x, y) takes source ((int)(x * w / N + 0.5), (int)(y * h / N + 0.5)); a position
    // outside the image stays black.
    static std::vector<std::uint8_t> MakeThumbnailDib(const qorb::CImagePixel& image, int N);
    // The cache's size, and emptying it (tests).
    static std::size_t CachedCount();
    static void ClearCache();

    const QImage& GetImage() const { return m_image; }

private:
    QImage m_image;
};
