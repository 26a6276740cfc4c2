/*
 * Stores a texture's settings in a stream and decodes its picture from the image file. Save and
 * Load must keep the same field order. Reload decodes and scales into local images and sets the
 * picture and its new stamp last, so a failure leaves both as they were.
 */
#include "qorb/Texture.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>

#include "qorb/ImageIO.h"
#include "qorb/Stream.h"

namespace qorb {

// The counter is shared by all textures, and the atomic increment gives concurrent callers
// different values; relaxed order is enough because only uniqueness matters.
std::uint64_t Texture::NextImageStamp() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

bool Texture::Save(CStreamBaseO& out) {
    CName::Save(out);
    out << (unsigned long)m_nType << m_bMipMap;
    return true;
}

bool Texture::Load(CStreamBaseI& in) {
    CName::Load(in);
    unsigned long type = 0;
    in >> type >> m_bMipMap;
    m_nType = std::uint32_t(type);
    return true;
}

namespace {

std::string LowerExtension(const std::string& path) {
    std::size_t slash = path.find_last_of("/\\");
    std::size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a directory, as in "a.b/file", so the result is empty
    // and Reload returns false.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot + 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return ext;
}

} // namespace

bool Texture::Reload(bool fit) {
    std::string path = m_Name.str();
    std::string ext = LowerExtension(path);
    CImagePixel image;
    std::unique_ptr<CImageIO> codec;
    if (ext == "bmp") codec = std::make_unique<BMPImage>(image);
    else if (ext == "jpg" || ext == "jpeg") codec = std::make_unique<JPGImage>(image);
    else if (ext == "png") codec = std::make_unique<PNGImage>(image);
    else if (ext == "ppm") codec = std::make_unique<PPMImage>(image);
    else if (ext == "tga") codec = std::make_unique<TGAImage>(image);
    else return false;
    CStreamFile file;
    if (!file.open(path.c_str(), CStreamFile::modeRead)) return false;
    bool ok = codec->Read(file);
    file.close();
    if (!ok) return false;
    unsigned w = image.GetWidth(), h = image.GetHeight();
    if (fit && (w > kMaxSide || h > kMaxSide)) {
        double s = double(kMaxSide) / std::max(w, h);
        // 1024 x 300 gives s = 0.5 and 512 x 150. For 2000 x 1 the height rounds to 0, so the
        // lower bound of 1 keeps the image from vanishing.
        unsigned nw = std::max(1u, unsigned(w * s + 0.5)), nh = std::max(1u, unsigned(h * s + 0.5));
        CImagePixel small;
        small.SetSize(std::min(nw, kMaxSide), std::min(nh, kMaxSide));
        if (!ScaleBilinearFunc()(small, image, 0, 0, int(w), int(h))) return false;
        image = small;
    }
    m_Image = image;
    m_nImageStamp = NextImageStamp();
    return true;
}

} // namespace qorb
