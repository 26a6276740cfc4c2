// The texture library's thumbnails on any bytes: the first byte picks the file's extension and the
// thumbnail size, the rest is the file. A thumbnail that is made is exactly N x N.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "qorb/ImageIO.h"
#include "qorb/Stream.h"
#include "ui/frame/EasyBitmap.h"

namespace {

const char* const kExt[4] = {".bmp", ".png", ".tga", ".jpg"};

std::string Encoded(int kind, const qorb::CImagePixel& img) {
    qorb::CmemStream m;
    m.SetAsciiMode(false);
    qorb::CImagePixel copy = img;
    bool ok = false;
    switch (kind) {
        case 0: ok = qorb::BMPImage(copy).Write(m); break;
        case 1: ok = qorb::PNGImage(copy).Write(m); break;
        case 2: ok = qorb::TGAImage(copy, 24).Write(m); break;
        default: ok = qorb::JPGImage(copy).Write(m); break;
    }
    m.flush();
    return ok ? std::string(reinterpret_cast<const char*>(m.data()), m.size()) : std::string();
}

}  // namespace

static void Seeds(corvane::fuzz::Seeds& out) {
    qorb::CImagePixel img;
    img.SetSize(7, 3);
    for (unsigned y = 0; y < 3; ++y)
        for (unsigned x = 0; x < 7; ++x) img(x, y) = qorb::CiColor(x * 30, y * 90, 120, 255);
    for (int kind = 0; kind < 4; ++kind)
        out.add(std::string("thumb") + kExt[kind], std::string(1, char(kind | (5 << 2))) + Encoded(kind, img));
}
CORVANE_FUZZ_SEEDS(Seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const std::string base = "/tmp/corvane_fuzz_thumb_" + std::to_string(getpid());
    const std::string path = base + kExt[data[0] & 3];
    const int N = 1 + (data[0] >> 2);  // 1 .. 64
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data + 1, 1, size - 1, f);
        std::fclose(f);
    } else {
        return 0;
    }
    CEasyBitmap::ClearCache();
    CEasyBitmap bmp;
    if (bmp.LoadThumbnail(CString(path), N) && (bmp.GetImage().width() != N || bmp.GetImage().height() != N))
        std::abort();
    std::remove(path.c_str());
    return 0;
}
