#pragma once
// The OpenGL surface of a view: on screen a compatibility-profile OpenGL widget over the view's
// window, offscreen (tests, snapshots, no display) the EGL context of platform::OffscreenGL with a
// framebuffer of the view's size. Drawing code sees one interface for both.
#include "platform/OffscreenGL.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CWnd;

namespace platform::ui {

class IGLSurface {
public:
    virtual ~IGLSurface() = default;
    // Current on this thread, with the surface's framebuffer bound.
    virtual bool MakeCurrent() = 0;
    virtual void DoneCurrent() = 0;
    // Presents what was drawn (on screen: the window shows it at its next composition).
    virtual void SwapBuffers() = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // The framebuffer that stands for the window's (never 0 in either case).
    virtual unsigned DefaultFramebuffer() const = 0;
    virtual bool Resize(int width, int height) = 0;
    // RGBA rows, row 0 at the top.
    virtual std::vector<std::uint8_t> ReadPixels() = 0;
    virtual bool IsOffscreen() const = 0;
};

class OffscreenSurface : public IGLSurface {
public:
    OffscreenSurface(int width, int height, const OffscreenSurface* share = nullptr);
    bool IsValid() const { return m_gl.IsValid(); }
    bool MakeCurrent() override { return m_gl.MakeCurrent(); }
    void DoneCurrent() override { m_gl.DoneCurrent(); }
    void SwapBuffers() override;
    int Width() const override { return m_gl.Width(); }
    int Height() const override { return m_gl.Height(); }
    unsigned DefaultFramebuffer() const override { return m_gl.DefaultFramebuffer(); }
    bool Resize(int width, int height) override { return m_gl.Resize(width, height); }
    std::vector<std::uint8_t> ReadPixels() override { return m_gl.ReadPixels(); }
    bool IsOffscreen() const override { return true; }
    platform::OffscreenGL& Context() { return m_gl; }

private:
    platform::OffscreenGL m_gl;
};

// Whether views get offscreen surfaces: without a display (Qt's offscreen or minimal platform) or
// when CORVANE_OFFSCREEN_GL is set.
bool UseOffscreenGL();

// The surface for a view's window. paint is called whenever the window needs its picture (with the
// surface current). On screen the GL widget covers the view's window and passes its input on.
std::unique_ptr<IGLSurface> CreateGLSurface(CWnd* view, std::function<void()> paint);

} // namespace platform::ui
