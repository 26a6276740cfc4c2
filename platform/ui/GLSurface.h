#pragma once
// The OpenGL surface of a view: on screen a compatibility-profile OpenGL widget over the view's
// window, offscreen (tests, snapshots, no display) the EGL context of platform::OffscreenGL with a
// framebuffer of the view's size. Drawing code sees one interface for both.
#include "platform/OffscreenGL.h"
#include "platform/ui/IdleFrame.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CWnd;

namespace platform::ui {

class IGLSurface {
public:
    // owner: the window shown; draw: the window's frame (it makes the surface current itself).
    explicit IGLSurface(const void* owner = nullptr, std::function<void()> draw = {}) : m_frame(owner, std::move(draw)) {}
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
    // The picture, RGBA rows, row 0 at the top. Outside a scene an asked-for frame is drawn first;
    // inside one the read is of what that scene drew.
    std::vector<std::uint8_t> ReadPixels() {
        if (!m_bInScene) m_frame.DrawPending();
        return ReadFramebuffer();
    }
    // Whether a scene (a bracket of drawing, picking or conversions) has the surface current.
    void SetInScene(bool on) { m_bInScene = on; }
    virtual bool IsOffscreen() const = 0;
    // The window's frame: asked for by whoever changes the picture, drawn when the loop is idle.
    IdleFrame& Frame() { return m_frame; }

protected:
    virtual std::vector<std::uint8_t> ReadFramebuffer() = 0;

private:
    IdleFrame m_frame;
    bool m_bInScene = false;
};

class OffscreenSurface : public IGLSurface {
public:
    OffscreenSurface(int width, int height, const OffscreenSurface* share = nullptr, const void* owner = nullptr,
                     std::function<void()> draw = {});
    bool IsValid() const { return m_gl.IsValid(); }
    bool MakeCurrent() override { return m_gl.MakeCurrent(); }
    void DoneCurrent() override { m_gl.DoneCurrent(); }
    void SwapBuffers() override;
    int Width() const override { return m_gl.Width(); }
    int Height() const override { return m_gl.Height(); }
    unsigned DefaultFramebuffer() const override { return m_gl.DefaultFramebuffer(); }
    bool Resize(int width, int height) override { return m_gl.Resize(width, height); }
    bool IsOffscreen() const override { return true; }
    platform::OffscreenGL& Context() { return m_gl; }

protected:
    std::vector<std::uint8_t> ReadFramebuffer() override { return m_gl.ReadPixels(); }

private:
    platform::OffscreenGL m_gl;
};

// Whether views get offscreen surfaces: without a display (Qt's offscreen or minimal platform) or
// when CORVANE_OFFSCREEN_GL is set.
bool UseOffscreenGL();

// The surface for a view's window; draw draws the view's frame (its Frame). On screen the GL widget
// covers the view's window and passes its input on; a repaint of the window shows the last frame
// kept in the widget and draws again only when the widget lost it (first shown, resized).
std::unique_ptr<IGLSurface> CreateGLSurface(CWnd* view, std::function<void()> draw);

} // namespace platform::ui
