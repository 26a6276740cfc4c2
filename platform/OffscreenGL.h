#pragma once
// An OpenGL context without any window: EGL on Mesa's surfaceless platform, a compatibility-profile
// context (immediate mode, GLU and selection-buffer picking work in it) and a framebuffer object of a
// given size that every drawing goes into. Views draw through it in tests and for snapshots.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class OffscreenGL {
public:
    // Creates the context and a width x height colour + depth/stencil framebuffer.
    // `share` (optional) puts this context into the share group of another one, so display lists and
    // textures of one are valid in the other. Check IsValid(); Error() says why it failed.
    OffscreenGL(int width, int height, const OffscreenGL* share = nullptr);
    ~OffscreenGL();
    OffscreenGL(const OffscreenGL&) = delete;
    OffscreenGL& operator=(const OffscreenGL&) = delete;

    bool IsValid() const { return context_ != nullptr && fbo_ != 0; }
    const std::string& Error() const { return error_; }

    // Makes the context current on this thread with its framebuffer bound (as framebuffer 0 would be
    // for a window). The viewport covers the whole framebuffer after creation and after Resize.
    bool MakeCurrent();
    void DoneCurrent();
    bool IsCurrent() const;

    // New size for the framebuffer; the old content is lost. Leaves the context current.
    bool Resize(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The framebuffer object that stands where a window's default framebuffer would be.
    unsigned DefaultFramebuffer() const { return fbo_; }

    // The pixels as RGBA bytes, width*4 per row, row 0 at the top (as image files keep them).
    // Makes the context current; empty when the context is not valid.
    std::vector<std::uint8_t> ReadPixels();
    // One pixel as 0xRRGGBBAA, x from the left, y from the top.
    std::uint32_t PixelAt(int x, int y);

private:
    bool CreateFramebuffer();
    void DeleteFramebuffer();

    void* display_ = nullptr;   // EGLDisplay
    void* context_ = nullptr;   // EGLContext
    unsigned fbo_ = 0, colorRb_ = 0, depthRb_ = 0;
    int width_ = 0, height_ = 0;
    std::string error_;
    std::vector<std::uint8_t> pixels_;
};

} // namespace platform
