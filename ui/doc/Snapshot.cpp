/*
 * Writes pixels to an image file, either given by the caller or read back from the current OpenGL
 * context. The context variant only fetches the pixels and turns them top row first, then hands
 * over to SaveSnapshotPixels, which picks the encoder and cleans up after a failed write.
 */
#include "ui/doc/Snapshot.h"

#include "platform/Paths.h"
#include "qorb/ImageIO.h"
#include "qorb/Stream.h"

#include <GL/gl.h>

#include <cstdio>
#include <memory>

bool SaveSnapshotPixels(const std::vector<std::uint8_t>& rgba, int width, int height, const std::string& path,
                        std::string* written) {
    // The product is formed in size_t, so large dimensions do not overflow int before the
    // comparison.
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4 || path.empty()) return false;
    const std::string ext = platform::PathLowerExtension(path);
    const bool known = ext == ".jpg" || ext == ".jpeg" || ext == ".bmp" || ext == ".png" || ext == ".tga";
    const std::string target = known ? path : path + ".png";
    qorb::CImagePixel image;
    image.SetSize(unsigned(width), unsigned(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
            // Alpha is forced to opaque, whatever the framebuffer held there.
            image(unsigned(x), unsigned(y)).Set(p[0], p[1], p[2], 255);
        }
    std::unique_ptr<qorb::CImageIO> codec;
    if (ext == ".jpg" || ext == ".jpeg") codec = std::make_unique<qorb::JPGImage>(image, 75, 3);
    else if (ext == ".bmp") codec = std::make_unique<qorb::BMPImage>(image, 24);
    else if (ext == ".tga") codec = std::make_unique<qorb::TGAImage>(image, 32);
    else codec = std::make_unique<qorb::PNGImage>(image, false);
    bool ok = false;
    {
        qorb::CStreamFile out;
        if (out.open(target.c_str(), qorb::CStreamFile::modeWrite)) {
            try {
                ok = codec->Write(out);
            } catch (...) {
                ok = false;
            }
            // close() comes first in the expression so that it also runs after a failed write; its
            // own failure counts as well.
            ok = out.close() && ok;
        }
    }
    if (!ok) {
        std::remove(target.c_str());
        return false;
    }
    if (written) *written = target;
    return true;
}

bool SaveSnapshotOfCurrentContext(int width, int height, const std::string& path, std::string* written) {
    if (width <= 0 || height <= 0) return false;
    std::vector<std::uint8_t> pixels(size_t(width) * size_t(height) * 4);
    // With an alignment of 8 left by other code, a row of 5 pixels (20 bytes) would be padded to
    // 24 and overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    if (glGetError() != GL_NO_ERROR) return false;
    // OpenGL's first row is the bottom one.
    const size_t row = size_t(width) * 4;
    // For a height of 5, rows 0 and 4 and rows 1 and 3 change places; the middle row stays.
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(pixels.begin() + std::ptrdiff_t(size_t(y) * row), pixels.begin() + std::ptrdiff_t(size_t(y + 1) * row),
                         pixels.begin() + std::ptrdiff_t(size_t(height - 1 - y) * row));
    return SaveSnapshotPixels(pixels, width, height, path, written);
}
