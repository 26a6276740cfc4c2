#pragma once
// The OpenGL context of one view. Drawing, picking and the window/world conversions happen only
// between BeginScene and EndScene; outside such a bracket the context is never left current. The
// context draws into the surface the window layer gives the view: an OpenGL widget on screen, an
// EGL framebuffer offscreen. One shared 512 x 512 texture object takes UpdateTexture's images;
// SetTexture gives each texture it shows an object of its own, laid out as the shared one, filled
// once and again only when the texture's image changes.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/WinTypes.h"
#include "qorb/Pnt.h"

class CWnd;
namespace platform::ui {
class IGLSurface;
}
namespace qorb {
class Texture;
class CImagePixel;
} // namespace qorb

class Cgl {
public:
    // Side of the shared texture object.
    static constexpr int kTextureSide = 512;

    Cgl();
    // A context belongs to one view: copies would release it twice.
    Cgl(const Cgl&) = delete;
    Cgl& operator=(const Cgl&) = delete;
    virtual ~Cgl();

    // Creates the context for the window; 1 on success. frame draws the window's picture (in its
    // own scene bracket): when the loop is idle after RequestFrame, and when the window lost it.
    int Create(CWnd* window, int depthRequired, std::function<void()> frame = {});
    // An on-screen window that is not shown yet has no context to make current: Create then returns 0
    // and keeps the surface pending. Once the window shows (its first paint), this finishes what
    // Create left undone; true when it did.
    bool CompletePendingCreate();
    bool IsPending() const { return m_bPending; }
    void Release();
    void BeginScene();
    void EndScene();
    int Flip();
    int OnSize();

    // The picture is to show a change: one frame, drawn when the event loop is idle, however
    // often this is asked before then.
    void RequestFrame();
    bool IsFramePending() const;
    // The asked-for frame drawn now, also inside a scene bracket (whose matrices and state it
    // keeps); false when none was asked for.
    bool DrawPendingFrame();

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    int Initialized() const { return m_bInitialized; }
    unsigned GetTexID() const { return m_nTexID; }
    bool IsInScene() const { return m_bInScene; }
    // The surface drawn into (null before Create): tests and snapshots read its pixels.
    platform::ui::IGLSurface* GetSurface() const { return m_pSurface.get(); }

    // World to window with the current matrices; 0 (x, y untouched) when the depth leaves [0, 1].
    int Conv3Dto2D(int* x, int* y, double* depth, const qorb::Pnt3* point);
    int Conv3Dto2D(qorb::Pnt3* window, const qorb::Pnt3* point);
    // Window to world through the depth buffer.
    qorb::Pnt3 Conv2Dto3D(int x, int y);
    qorb::Pnt3 Conv2Dto3D(CPoint p) { return Conv2Dto3D(p.x, p.y); }
    // Window to world on the screen-parallel plane through a reference point.
    qorb::Pnt3 Conv2Dto3D(int x, int y, const qorb::Pnt3& reference);
    // The same with the world origin as reference; only x and y of the argument count.
    qorb::Pnt3 Conv2Dto3D(const qorb::Pnt3& window);
    // The world point seen at `first` directly and at `second` in the mirror across x = 0.
    qorb::Pnt3 Conv2Dto3D(const qorb::Pnt3& first, const qorb::Pnt3& second);

    void SetTexture(qorb::Texture* texture);
    void UpdateTexture(qorb::Texture* texture);
    void ReleaseTexture(qorb::Texture* texture);
    // Deletes the texture objects of every texture not in keep (the context must be current).
    void KeepTextures(const std::vector<const qorb::Texture*>& keep);
    // The object SetTexture gave the texture, 0 when none; how many images were uploaded so far.
    unsigned TextureObjectOf(const qorb::Texture* texture) const;
    int TextureUploads() const { return m_nTextureUploads; }

    bool GenNormalizationCubeMap(unsigned size, unsigned& id);
    // False, with the image unchanged, for an image smaller than 2 x 2.
    bool MakeNormalMapFromHMap(qorb::CImagePixel& image, double scale);
    bool LoadMultiTextures(bool trench, bool stitch, unsigned& stitchId, unsigned& bumpId, int index);

private:
    void InitializeTexture();
    // With the surface current: size, viewport, shared texture; leaves it current.
    void FinishCreate();
    // The surface current with its framebuffer bound, as a window's device context would be.
    bool MakeCurrent();
    void DoneCurrent();
    // Writes the image, fitted into the side, into the bound 2D texture from (0, 0).
    void UploadImage(const qorb::Texture& texture);
    void DeleteTextureObjects();

    // A texture's own object and the image stamp it was filled from.
    struct TextureObject {
        const qorb::Texture* texture;
        std::uint64_t stamp;
        unsigned id;
    };

    int m_nWidth = -1;
    int m_nHeight = -1;
    int m_bInitialized = 0;
    std::unique_ptr<platform::ui::IGLSurface> m_pSurface;  // the rendering context
    bool m_bHaveDC = false;  // whether the window's drawing surface is held
    CWnd* m_pWnd = nullptr;
    unsigned m_nTexID = 0;
    bool m_bInScene = false;
    bool m_bPending = false;
    std::vector<TextureObject> m_Textures;
    int m_nTextureUploads = 0;
};
