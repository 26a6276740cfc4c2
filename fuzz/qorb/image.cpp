// The image codecs (BMP with and without its file header, JPEG, PNG, PPM, TGA) on any bytes.
#include "fuzz/FuzzSupport.h"
#include "fuzz/StreamInput.h"
#include "qorb/ImageIO.h"

#include <memory>

using namespace qorb;

static std::unique_ptr<CImageIO> Codec(unsigned kind, CImagePixel& image) {
    switch (kind % 7) {
        case 0: return std::make_unique<BMPImage>(image, 24);
        case 1: return std::make_unique<BMPImage>(image, 32, true, false);
        case 2: return std::make_unique<JPGImage>(image);
        case 3: return std::make_unique<PNGImage>(image);
        case 4: return std::make_unique<PPMImage>(image);
        case 5: return std::make_unique<TGAImage>(image, 32);
        default: return std::make_unique<TGAImage>(image, 24);
    }
}

static void Seeds(corvane::fuzz::Seeds& out) {
    CImagePixel img;
    img.SetSize(5, 3);
    for (unsigned y = 0; y < 3; ++y)
        for (unsigned x = 0; x < 5; ++x) img(x, y) = CiColor(x * 50, y * 80, 200, 255 - x);
    for (unsigned kind = 0; kind < 7; ++kind) {
        CmemStream m;
        if (!Codec(kind, img)->Write(m)) continue;
        out.add("image." + std::to_string(kind), corvane::fuzz::SeedOf(false, false, m, kind));
    }
}
CORVANE_FUZZ_SEEDS(Seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CmemStream s;
    corvane::fuzz::Form form;
    if (!corvane::fuzz::ReadForm(data, size, s, form)) return 0;
    s.SetAsciiMode(false);
    CImagePixel img;
    try {
        if (Codec(form.extra, img)->Read(s)) {
            // The size it reports is the size it holds.
            if (img.GetBufferEnd() - img.GetBuffer() != std::ptrdiff_t(img.GetWidth()) * img.GetHeight()) __builtin_trap();
        }
    } catch (const IOException&) {
    }
    return 0;
}
