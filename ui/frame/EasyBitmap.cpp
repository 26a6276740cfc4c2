#include "ui/frame/EasyBitmap.h"

#include <sys/stat.h>

#include <cctype>
#include <map>
#include <memory>
#include <tuple>

#include "qorb/ImageIO.h"
#include "qorb/Stream.h"

namespace {

struct Key {
    std::string path;
    int size;
    long long mtime, bytes;
    bool operator<(const Key& o) const {
        return std::tie(path, size, mtime, bytes) < std::tie(o.path, o.size, o.mtime, o.bytes);
    }
};

std::map<Key, QImage>& Cache() {
    static std::map<Key, QImage> cache;
    return cache;
}

std::unique_ptr<qorb::CImageIO> ReaderFor(const std::string& path, qorb::CImagePixel& image) {
    if (path.size() < 4) return nullptr;
    std::string ext = path.substr(path.size() - 4);
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".jpg") return std::make_unique<qorb::JPGImage>(image);
    if (ext == ".bmp") return std::make_unique<qorb::BMPImage>(image);
    if (ext == ".tga") return std::make_unique<qorb::TGAImage>(image);
    if (ext == ".png") return std::make_unique<qorb::PNGImage>(image);
    return nullptr;
}

}  // namespace

std::vector<std::uint8_t> CEasyBitmap::MakeThumbnailDib(const qorb::CImagePixel& image, int N) {
    if (N < 1 || N > kMaxThumbSize) return {};
    const std::size_t stride = (std::size_t(N) * 3 + 3) / 4 * 4;
    std::vector<std::uint8_t> rows(stride * std::size_t(N), 0);
    const long long w = image.GetWidth(), h = image.GetHeight();
    for (int y = 0; y < N; ++y) {
        const long long sy = (long long)(double(y) * double(h) / N + 0.5);
        if (sy >= h) continue;
        std::uint8_t* out = rows.data() + stride * std::size_t(y);
        for (int x = 0; x < N; ++x) {
            const long long sx = (long long)(double(x) * double(w) / N + 0.5);
            if (sx >= w) continue;
            const qorb::CiColor& c = image(unsigned(sx), unsigned(sy));
            out[3 * x] = c[0];  // blue, green, red: a DIB's order
            out[3 * x + 1] = c[1];
            out[3 * x + 2] = c[2];
        }
    }
    return rows;
}

bool CEasyBitmap::LoadThumbnail(const CString& path, int N) {
    m_image = QImage();
    if (N < 1 || N > kMaxThumbSize) return false;
    struct stat st {};
    if (::stat(path.GetString(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const Key key{path.str(), N, (long long)st.st_mtim.tv_sec * 1000000000ll + st.st_mtim.tv_nsec,
                  (long long)st.st_size};
    if (auto it = Cache().find(key); it != Cache().end()) {
        m_image = it->second;
        return !m_image.isNull();
    }
    qorb::CImagePixel image;
    auto reader = ReaderFor(path.str(), image);
    if (!reader) return false;
    bool read = false;
    try {
        qorb::CStreamFile in(path.GetString(), qorb::CStreamFile::modeRead);
        read = in.is_open() && reader->Read(in);
    } catch (const qorb::IOException&) {
        read = false;
    }
    if (!read || image.GetWidth() == 0 || image.GetHeight() == 0) return false;
    const std::vector<std::uint8_t> rows = MakeThumbnailDib(image, N);
    if (rows.empty()) return false;
    const int stride = (N * 3 + 3) / 4 * 4;
    // A failed bitmap is one thumbnail fewer, never the end of the program.
    QImage thumb(rows.data(), N, N, stride, QImage::Format_BGR888);
    m_image = thumb.copy();
    if (m_image.isNull()) return false;
    Cache()[key] = m_image;
    return true;
}

std::size_t CEasyBitmap::CachedCount() { return Cache().size(); }

void CEasyBitmap::ClearCache() { Cache().clear(); }
