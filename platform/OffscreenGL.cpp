#include "platform/OffscreenGL.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <mutex>

namespace platform {
namespace {

// Framebuffer-object entry points are not part of GL 1.x; fetch them once through EGL.
struct FboApi {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
    bool ok = false;
};

const FboApi& Fbo() {
    static FboApi api;
    static std::once_flag once;
    std::call_once(once, [] {
        auto get = [](const char* name) { return eglGetProcAddress(name); };
        api.genFramebuffers = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(get("glGenFramebuffers"));
        api.deleteFramebuffers = reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(get("glDeleteFramebuffers"));
        api.bindFramebuffer = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(get("glBindFramebuffer"));
        api.genRenderbuffers = reinterpret_cast<PFNGLGENRENDERBUFFERSPROC>(get("glGenRenderbuffers"));
        api.deleteRenderbuffers = reinterpret_cast<PFNGLDELETERENDERBUFFERSPROC>(get("glDeleteRenderbuffers"));
        api.bindRenderbuffer = reinterpret_cast<PFNGLBINDRENDERBUFFERPROC>(get("glBindRenderbuffer"));
        api.renderbufferStorage = reinterpret_cast<PFNGLRENDERBUFFERSTORAGEPROC>(get("glRenderbufferStorage"));
        api.framebufferRenderbuffer =
            reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(get("glFramebufferRenderbuffer"));
        api.checkFramebufferStatus =
            reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(get("glCheckFramebufferStatus"));
        api.ok = api.genFramebuffers && api.deleteFramebuffers && api.bindFramebuffer && api.genRenderbuffers &&
                 api.deleteRenderbuffers && api.bindRenderbuffer && api.renderbufferStorage &&
                 api.framebufferRenderbuffer && api.checkFramebufferStatus;
    });
    return api;
}

bool HasExtension(const char* list, const char* name) {
    if (!list) return false;
    const size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    }
    return false;
}

// One surfaceless display for the whole process. It is never terminated: terminating would
// destroy the contexts of every other user of the display.
EGLDisplay SharedDisplay(std::string& error) {
    static EGLDisplay display = EGL_NO_DISPLAY;
    static std::string initError;
    static std::once_flag once;
    std::call_once(once, [] {
        const char* clientExt = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        if (!HasExtension(clientExt, "EGL_MESA_platform_surfaceless")) {
            initError = "EGL: the surfaceless platform (EGL_MESA_platform_surfaceless) is missing";
            return;
        }
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getPlatformDisplay) {
            initError = "EGL: eglGetPlatformDisplayEXT is missing";
            return;
        }
        EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        if (d == EGL_NO_DISPLAY || !eglInitialize(d, &major, &minor)) {
            initError = "EGL: cannot initialise the surfaceless display";
            return;
        }
        if (!HasExtension(eglQueryString(d, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context")) {
            initError = "EGL: contexts without a surface are not supported";
            return;
        }
        display = d;
    });
    error = initError;
    return display;
}

} // namespace

OffscreenGL::OffscreenGL(int width, int height, const OffscreenGL* share) {
    if (width <= 0 || height <= 0) {
        error_ = "OffscreenGL: the size must be positive";
        return;
    }
    EGLDisplay dpy = SharedDisplay(error_);
    if (dpy == EGL_NO_DISPLAY) return;
    display_ = dpy;

    const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8,
                                    EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_DEPTH_SIZE, 24,
                                    EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(dpy, configAttribs, &config, 1, &count) || count < 1) {
        error_ = "EGL: no RGBA8 OpenGL configuration";
        return;
    }
    if (!eglBindAPI(EGL_OPENGL_API)) {
        error_ = "EGL: desktop OpenGL is not available";
        return;
    }
    // No version asked: Mesa then gives its highest compatibility-profile version.
    const EGLint contextAttribs[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                     EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    EGLContext shareCtx = share && share->context_ ? static_cast<EGLContext>(share->context_) : EGL_NO_CONTEXT;
    EGLContext ctx = eglCreateContext(dpy, config, shareCtx, contextAttribs);
    if (ctx == EGL_NO_CONTEXT) {
        error_ = "EGL: cannot create a compatibility-profile context";
        return;
    }
    context_ = ctx;
    if (!Fbo().ok) {
        error_ = "OpenGL: framebuffer objects are not available";
        eglDestroyContext(dpy, ctx);
        context_ = nullptr;
        return;
    }
    width_ = width;
    height_ = height;
    if (!eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx) || !CreateFramebuffer()) {
        if (error_.empty()) error_ = "EGL: cannot make the context current";
        DoneCurrent();
        eglDestroyContext(dpy, ctx);
        context_ = nullptr;
        return;
    }
}

OffscreenGL::~OffscreenGL() {
    if (!context_) return;
    EGLDisplay dpy = static_cast<EGLDisplay>(display_);
    EGLContext prevCtx = eglGetCurrentContext();
    EGLSurface prevDraw = eglGetCurrentSurface(EGL_DRAW), prevRead = eglGetCurrentSurface(EGL_READ);
    EGLDisplay prevDpy = eglGetCurrentDisplay();
    if (eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(context_))) DeleteFramebuffer();
    eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(dpy, static_cast<EGLContext>(context_));
    // Whoever was current before stays current (unless it was us).
    if (prevCtx != EGL_NO_CONTEXT && prevCtx != context_ && prevDpy != EGL_NO_DISPLAY)
        eglMakeCurrent(prevDpy, prevDraw, prevRead, prevCtx);
}

bool OffscreenGL::CreateFramebuffer() {
    const FboApi& f = Fbo();
    GLuint fbo = 0, color = 0, depth = 0;
    f.genFramebuffers(1, &fbo);
    f.genRenderbuffers(1, &color);
    f.genRenderbuffers(1, &depth);
    f.bindRenderbuffer(GL_RENDERBUFFER, color);
    f.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
    f.bindRenderbuffer(GL_RENDERBUFFER, depth);
    f.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
    f.bindRenderbuffer(GL_RENDERBUFFER, 0);
    f.bindFramebuffer(GL_FRAMEBUFFER, fbo);
    f.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    f.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    fbo_ = fbo;
    colorRb_ = color;
    depthRb_ = depth;
    if (f.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error_ = "OpenGL: the framebuffer of that size is not complete";
        DeleteFramebuffer();
        return false;
    }
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glViewport(0, 0, width_, height_);
    return true;
}

void OffscreenGL::DeleteFramebuffer() {
    const FboApi& f = Fbo();
    if (fbo_) {
        f.bindFramebuffer(GL_FRAMEBUFFER, 0);
        f.deleteFramebuffers(1, &fbo_);
    }
    if (colorRb_) f.deleteRenderbuffers(1, &colorRb_);
    if (depthRb_) f.deleteRenderbuffers(1, &depthRb_);
    fbo_ = colorRb_ = depthRb_ = 0;
}

bool OffscreenGL::MakeCurrent() {
    if (!IsValid()) return false;
    if (!eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE,
                        static_cast<EGLContext>(context_)))
        return false;
    Fbo().bindFramebuffer(GL_FRAMEBUFFER, fbo_);
    return true;
}

void OffscreenGL::DoneCurrent() {
    if (display_ && IsCurrent())
        eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

bool OffscreenGL::IsCurrent() const {
    return context_ && eglGetCurrentContext() == static_cast<EGLContext>(context_);
}

bool OffscreenGL::Resize(int width, int height) {
    if (!IsValid() || width <= 0 || height <= 0) return false;
    if (width == width_ && height == height_) return MakeCurrent();
    if (!MakeCurrent()) return false;
    const int oldW = width_, oldH = height_;
    DeleteFramebuffer();
    width_ = width;
    height_ = height;
    if (CreateFramebuffer()) return true;
    // Keep a working framebuffer of the old size rather than none.
    width_ = oldW;
    height_ = oldH;
    CreateFramebuffer();
    return false;
}

std::vector<std::uint8_t> OffscreenGL::ReadPixels() {
    std::vector<std::uint8_t> out;
    if (!MakeCurrent()) return out;
    glFinish();
    const size_t row = static_cast<size_t>(width_) * 4;
    pixels_.resize(row * static_cast<size_t>(height_));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
    // OpenGL's row 0 is the bottom one.
    out.resize(pixels_.size());
    for (int y = 0; y < height_; ++y)
        std::memcpy(out.data() + static_cast<size_t>(y) * row,
                    pixels_.data() + static_cast<size_t>(height_ - 1 - y) * row, row);
    return out;
}

std::uint32_t OffscreenGL::PixelAt(int x, int y) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || !MakeCurrent()) return 0;
    std::uint8_t p[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, height_ - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

} // namespace platform
