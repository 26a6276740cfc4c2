#include "render/Cgl.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "platform/Paths.h"
#include "platform/ui/GLSurface.h"
#include "platform/ui/Wnd.h"
#include "qorb/Image.h"
#include "qorb/ImageIO.h"
#include "qorb/MatX.h"
#include "qorb/Stream.h"
#include "qorb/Texture.h"
#include "render/GLMath.h"

using qorb::Pnt3;
using qorb::Pnt4;

namespace {

// Rows bottom first, as glTexImage2D takes them (the images keep row 0 at the top).
std::vector<std::uint8_t> BottomUpBGRA(const qorb::CImagePixel& img) {
    const unsigned w = img.GetWidth(), h = img.GetHeight();
    std::vector<std::uint8_t> out(size_t(w) * h * 4);
    const auto* src = reinterpret_cast<const std::uint8_t*>(img.GetBuffer());
    for (unsigned y = 0; y < h; ++y)
        std::copy_n(src + size_t(h - 1 - y) * w * 4, size_t(w) * 4, out.data() + size_t(y) * w * 4);
    return out;
}

void ReadMatrices(qorb::MatX4& M, qorb::MatX4& P, GLint vp[4]) {
    glGetDoublev(GL_MODELVIEW_MATRIX, M.m);
    glGetDoublev(GL_PROJECTION_MATRIX, P.m);
    glGetIntegerv(GL_VIEWPORT, vp);
}

// Uploads a whole image into texture `id`, creating the name when it is the all-ones value.
void UploadTexture(unsigned& id, const qorb::CImagePixel& img) {
    const std::vector<std::uint8_t> px = BottomUpBGRA(img);
    const bool fresh = id == qorb::kNoTextureID;
    if (fresh) {
        GLuint name = 0;
        glGenTextures(1, &name);
        id = name;
    }
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (fresh)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(img.GetWidth()), GLsizei(img.GetHeight()), 0, GL_BGRA,
                     GL_UNSIGNED_BYTE, px.data());
    else
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(img.GetWidth()), GLsizei(img.GetHeight()), GL_BGRA,
                        GL_UNSIGNED_BYTE, px.data());
}

bool ReadBmp(const std::string& path, qorb::CImagePixel& img) {
    qorb::CStreamFile file;
    if (!file.open(path.c_str(), qorb::CStreamFile::modeRead)) return false;
    qorb::BMPImage bmp(img);
    const bool ok = bmp.Read(file);
    file.close();
    return ok;
}

std::string WorkFile(const char* pattern, int index) {
    char name[64];
    std::snprintf(name, sizeof name, pattern, unsigned(index));
    return platform::PathJoin(platform::PathJoin(platform::ProgramDir(), "~TempData"), name);
}

// Makes a texture object the side of the shared one, white, repeating, bound on return.
unsigned NewWhiteTexture() {
    static const std::vector<std::uint8_t> white(size_t(Cgl::kTextureSide) * Cgl::kTextureSide * 4, 255);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, Cgl::kTextureSide, Cgl::kTextureSide, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 white.data());
    return name;
}

} // namespace

Cgl::Cgl() = default;

Cgl::~Cgl() { Release(); }

bool Cgl::MakeCurrent() { return m_pSurface && m_bHaveDC && m_pSurface->MakeCurrent(); }

void Cgl::DoneCurrent() {
    if (m_pSurface) m_pSurface->DoneCurrent();
}

int Cgl::Create(CWnd* window, int depthRequired, std::function<void()> frame) {
    // Every surface of the window layer is double-buffered RGBA with a depth buffer, so the depth
    // flag asks for nothing more.
    (void)depthRequired;
    m_pWnd = window;
    m_bPending = false;
    m_pSurface = platform::ui::CreateGLSurface(window, std::move(frame));
    m_bHaveDC = m_pSurface != nullptr;
    if (!m_pSurface) return 0;
    if (!m_pSurface->MakeCurrent()) {
        if (m_pSurface->IsOffscreen())
            m_bHaveDC = false;
        else
            m_bPending = true;
        return 0;
    }
    FinishCreate();
    m_pSurface->DoneCurrent();
    return 1;
}

bool Cgl::CompletePendingCreate() {
    if (!m_bPending || !m_pSurface || !m_pSurface->MakeCurrent()) return false;
    m_bPending = false;
    FinishCreate();
    m_pSurface->DoneCurrent();
    return true;
}

void Cgl::FinishCreate() {
    RECT r{0, 0, 0, 0};
    m_pWnd->GetClientRect(&r);
    m_nWidth = r.right - r.left;
    m_nHeight = r.bottom - r.top;
    glViewport(0, 0, m_nWidth, m_nHeight);
    // The surface's framebuffer object is the drawing target; it has no GL_BACK to select.
    InitializeTexture();
    m_bInitialized = 1;
}

void Cgl::InitializeTexture() {
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    m_nTexID = NewWhiteTexture();
}

void Cgl::Release() {
    DeleteTextureObjects();
    if (m_pSurface && m_bInScene) DoneCurrent();
    m_pSurface.reset();
    m_bHaveDC = false;
    m_bInitialized = 0;
    m_bInScene = false;
    m_bPending = false;
    m_pWnd = nullptr;
}

void Cgl::BeginScene() {
    if (!m_pSurface) return;
    if (MakeCurrent()) {
        m_bInScene = true;
        m_pSurface->SetInScene(true);
    } else {
        m_bHaveDC = false;  // until OnSize fetches the surface again
    }
}

void Cgl::EndScene() {
    DoneCurrent();
    m_bInScene = false;
    if (m_pSurface) m_pSurface->SetInScene(false);
}

int Cgl::Flip() {
    if (!m_pSurface || !m_bHaveDC) return 1;
    m_pSurface->SwapBuffers();
    return 1;
}

int Cgl::OnSize() {
    if (!m_bInitialized || !m_pWnd) return 0;
    RECT r{0, 0, 0, 0};
    m_pWnd->GetClientRect(&r);
    m_nWidth = std::max(5, int(r.right - r.left));
    m_nHeight = std::max(5, int(r.bottom - r.top));
    m_bHaveDC = true;
    if (!m_pSurface->Resize(m_nWidth, m_nHeight) || !m_pSurface->MakeCurrent()) {
        m_bHaveDC = false;
        return 0;
    }
    glViewport(0, 0, m_nWidth, m_nHeight);
    m_pSurface->DoneCurrent();
    return 1;
}

void Cgl::RequestFrame() {
    if (m_pSurface) m_pSurface->Frame().Request();
}

bool Cgl::IsFramePending() const { return m_pSurface && m_pSurface->Frame().IsPending(); }

bool Cgl::DrawPendingFrame() {
    if (!IsFramePending() || m_pSurface->Frame().IsDrawing()) return false;
    if (!m_bInScene) return m_pSurface->Frame().DrawPending();
    // Inside a bracket (a conversion that reads the frame's depth): the frame runs its own bracket,
    // so the caller's matrices and state are kept round it and its bracket opened again.
    GLint selecting = GL_RENDER;
    glGetIntegerv(GL_RENDER_MODE, &selecting);
    if (selecting != GL_RENDER) return false;  // a picking pass draws its own picture
    GLint mode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    m_pSurface->Frame().DrawPending();
    BeginScene();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopAttrib();
    glMatrixMode(GLenum(mode));
    return true;
}

// ---- conversions ----

int Cgl::Conv3Dto2D(int* x, int* y, double* depth, const Pnt3* point) {
    qorb::MatX4 M, P;
    GLint vp[4];
    ReadMatrices(M, P, vp);
    const Pnt4 c = P * (M * Pnt4(point->x, point->y, point->z, 1.0));
    const double d = (c.z / c.w + 1) * 0.5;
    *depth = d;
    if (!(d >= 0.0 && d <= 1.0)) return 0;
    *x = int(std::trunc((c.x / c.w + 1) * double(vp[2] / 2))) + vp[0];
    *y = m_nHeight - int(std::trunc((c.y / c.w + 1) * double(vp[3] / 2))) - vp[1];
    return 1;
}

int Cgl::Conv3Dto2D(Pnt3* window, const Pnt3* point) {
    qorb::MatX4 M, P;
    GLint vp[4];
    ReadMatrices(M, P, vp);
    const Pnt4 c = P * (M * Pnt4(point->x, point->y, point->z, 1.0));
    const double d = (c.z / c.w + 1) * 0.5;
    window->z = d;
    if (!(d >= 0.0 && d <= 1.0)) return 0;
    window->x = (c.x / c.w + 1) * m_nWidth * 0.5 + vp[0];
    window->y = m_nHeight - m_nHeight * (c.y / c.w + 1) * 0.5 + vp[1];
    return 1;
}

Pnt3 Cgl::Conv2Dto3D(int x, int y) {
    // The depth read is of the picture as it stands: an asked-for frame first.
    DrawPendingFrame();
    qorb::MatX4 M, P;
    GLint vp[4];
    ReadMatrices(M, P, vp);
    const int wy = vp[3] - y;
    GLfloat depth = 0;
    glReadPixels(x, wy, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    Pnt3 r;
    gluUnProject(x, wy, depth, M.m, P.m, vp, &r.x, &r.y, &r.z);
    return r;
}

Pnt3 Cgl::Conv2Dto3D(int x, int y, const Pnt3& reference) {
    qorb::MatX4 M, P, MVP;
    GLint vp[4];
    ReadMatrices(M, P, vp);
    MultiplyGLMatrix4(MVP.m, M.m, P.m);
    qorb::MatX4 I = MVP;
    I.Invert();
    Pnt4 c = MVP * Pnt4(reference.x, reference.y, reference.z, 1.0);
    const double w2 = double(m_nWidth) / 2, h2 = double(m_nHeight) / 2;
    c.x = c.w * (x - w2) / w2;
    c.y = c.w * (h2 - y) / h2;
    const Pnt4 r = I * c;
    return Pnt3(r.x, r.y, r.z);
}

Pnt3 Cgl::Conv2Dto3D(const Pnt3& window) {
    qorb::MatX4 M, P, MVP;
    GLint vp[4];
    ReadMatrices(M, P, vp);
    MultiplyGLMatrix4(MVP.m, M.m, P.m);
    qorb::MatX4 I = MVP;
    I.Invert();
    Pnt4 c = MVP * Pnt4(0, 0, 0, 1.0);
    const double w2 = double(m_nWidth) / 2, h2 = double(m_nHeight) / 2;
    c.x = c.w * (window.x - w2) / w2;
    c.y = c.w * (h2 - window.y) / h2;
    const Pnt4 r = I * c;
    return Pnt3(r.x, r.y, r.z);
}

Pnt3 Cgl::Conv2Dto3D(const Pnt3& first, const Pnt3& second) {
    qorb::MatX4 M, P, A, B;
    GLint vp[4];
    ReadMatrices(M, P, vp);
    const int w2 = m_nWidth / 2, h2 = m_nHeight / 2;
    const double s1 = (first.x - w2) / w2, t1 = (h2 - first.y) / h2;
    const double s2 = (second.x - w2) / w2, t2 = (h2 - second.y) / h2;
    MultiplyGLMatrix4(A.m, M.m, P.m);
    qorb::MatX4 S{};
    S.m[0] = -1;
    S.m[5] = S.m[10] = S.m[15] = 1;
    MultiplyGLMatrix4(B.m, S.m, A.m);
    // Four equations in X, Y, Z, column-major.
    double a[12], b[4];
    auto rowsOf = [&](const qorb::MatX4& N, double s, double t, int r0) {
        const double* n = N.m;
        a[r0 + 0] = n[0] - s * n[3];
        a[r0 + 4] = n[4] - s * n[7];
        a[r0 + 8] = n[8] - s * n[11];
        b[r0] = s * n[15] - n[12];
        a[r0 + 1] = n[1] - t * n[3];
        a[r0 + 5] = n[5] - t * n[7];
        a[r0 + 9] = n[9] - t * n[11];
        b[r0 + 1] = t * n[15] - n[13];
    };
    rowsOf(A, s1, t1, 0);
    rowsOf(B, s2, t2, 2);
    double x[3] = {0, 0, 0};
    SolveLeastSquares(4, 3, a, b, x);
    return Pnt3(x[0], x[1], x[2]);
}

// ---- the shared texture ----

void Cgl::SetTexture(qorb::Texture* texture) {
    glDisable(GL_TEXTURE_2D);
    if (!texture) return;
    const bool bracket = !m_bInScene;
    if (bracket) BeginScene();
    if (m_bInScene) {
        const std::uint64_t stamp = texture->GetImageStamp();
        auto it = std::find_if(m_Textures.begin(), m_Textures.end(),
                               [texture](const TextureObject& o) { return o.texture == texture; });
        if (it == m_Textures.end()) {
            m_Textures.push_back({texture, stamp, NewWhiteTexture()});
            UploadImage(*texture);
        } else if (it->stamp != stamp) {
            // Refilled from white: a smaller image than before leaves nothing of the old one.
            glDeleteTextures(1, &it->id);
            it->id = NewWhiteTexture();
            it->stamp = stamp;
            UploadImage(*texture);
        } else {
            glBindTexture(GL_TEXTURE_2D, it->id);
        }
        glEnable(GL_TEXTURE_2D);
    }
    if (bracket && m_bInScene) EndScene();
}

void Cgl::UpdateTexture(qorb::Texture* texture) {
    if (!texture) return;
    const bool bracket = !m_bInScene;
    if (bracket) BeginScene();
    if (m_bInScene) {
        glBindTexture(GL_TEXTURE_2D, m_nTexID);
        UploadImage(*texture);
    }
    if (bracket && m_bInScene) EndScene();
}

void Cgl::UploadImage(const qorb::Texture& texture) {
    const qorb::CImagePixel* img = &texture.GetImage();
    qorb::CImagePixel fitted;
    const unsigned w = img->GetWidth(), h = img->GetHeight();
    // An image larger than the object is scaled down to fit it, keeping its proportions; a larger
    // upload would write past the texture.
    if (w > unsigned(kTextureSide) || h > unsigned(kTextureSide)) {
        const double s = double(kTextureSide) / double(std::max(w, h));
        fitted.SetSize(std::clamp(unsigned(std::lround(w * s)), 1u, unsigned(kTextureSide)),
                       std::clamp(unsigned(std::lround(h * s)), 1u, unsigned(kTextureSide)));
        qorb::ScaleBilinearFunc()(fitted, *img, 0, 0, int(w), int(h));
        img = &fitted;
    }
    if (img->GetWidth() == 0 || img->GetHeight() == 0) return;
    const std::vector<std::uint8_t> px = BottomUpBGRA(*img);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(img->GetWidth()), GLsizei(img->GetHeight()), GL_BGRA,
                    GL_UNSIGNED_BYTE, px.data());
    ++m_nTextureUploads;
}

void Cgl::KeepTextures(const std::vector<const qorb::Texture*>& keep) {
    const bool bracket = !m_bInScene;
    if (bracket) BeginScene();
    if (m_bInScene) {
        std::erase_if(m_Textures, [&keep](const TextureObject& o) {
            if (std::find(keep.begin(), keep.end(), o.texture) != keep.end()) return false;
            glDeleteTextures(1, &o.id);
            return true;
        });
    }
    if (bracket && m_bInScene) EndScene();
}

unsigned Cgl::TextureObjectOf(const qorb::Texture* texture) const {
    for (const TextureObject& o : m_Textures)
        if (o.texture == texture) return o.id;
    return 0;
}

void Cgl::DeleteTextureObjects() {
    if (m_Textures.empty()) return;
    const bool bracket = !m_bInScene;
    if (bracket) BeginScene();
    // Without the context its objects go with it.
    if (m_bInScene)
        for (const TextureObject& o : m_Textures) glDeleteTextures(1, &o.id);
    if (bracket && m_bInScene) EndScene();
    m_Textures.clear();
}

void Cgl::ReleaseTexture(qorb::Texture* texture) {
    if (!texture) return;
    const bool bracket = !m_bInScene;
    if (bracket) BeginScene();
    if (m_bInScene) glDisable(GL_TEXTURE_2D);
    if (bracket && m_bInScene) EndScene();
}

// ---- texture utilities ----

bool Cgl::GenNormalizationCubeMap(unsigned size, unsigned& id) {
    // Sides beyond any texture limit count as an allocation that fails.
    const std::uint64_t bytes = std::uint64_t(size) * size * 3;
    std::uint8_t* buf = (size == 0 || size > 16384) ? nullptr : new (std::nothrow) std::uint8_t[bytes];
    if (!buf) {
        id = qorb::kNoTextureID;
        return false;
    }
    if (MakeCurrent()) m_bInScene = true;
    GLuint name = 0;
    glGenTextures(1, &name);
    id = name;
    glBindTexture(GL_TEXTURE_CUBE_MAP, id);
    const double h = size / 2.0;
    const GLenum faces[6] = {GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_X,
                             GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y,
                             GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z};
    for (int f = 0; f < 6; ++f) {
        std::uint8_t* p = buf;
        for (unsigned r = 0; r < size; ++r)
            for (unsigned c = 0; c < size; ++c) {
                const double s = c + 0.5 - h, t = r + 0.5 - h;
                Pnt3 v;
                switch (f) {
                case 0: v = Pnt3(h, t, -s); break;
                case 1: v = Pnt3(-h, t, s); break;
                case 2: v = Pnt3(s, -h, t); break;
                case 3: v = Pnt3(s, h, -t); break;
                case 4: v = Pnt3(s, t, h); break;
                default: v = Pnt3(-s, t, -h); break;
                }
                const double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
                *p++ = std::uint8_t(std::trunc((v.x / len * 0.5 + 0.5) * 255));
                *p++ = std::uint8_t(std::trunc((v.y / len * 0.5 + 0.5) * 255));
                *p++ = std::uint8_t(std::trunc((v.z / len * 0.5 + 0.5) * 255));
            }
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(faces[f], 0, GL_RGB8, GLsizei(size), GLsizei(size), 0, GL_RGB, GL_UNSIGNED_BYTE, buf);
    }
    delete[] buf;
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    EndScene();
    return true;
}

bool Cgl::MakeNormalMapFromHMap(qorb::CImagePixel& image, double scale) {
    const unsigned w = image.GetWidth(), h = image.GetHeight();
    // The differences of the last column and row look one pixel back.
    if (w < 2 || h < 2) return false;
    const qorb::CImagePixel src = image;
    auto H = [&](unsigned x, unsigned y) { return double(src(x, y)[2]); };
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) {
            const double dx = x + 1 < w ? H(x, y) - H(x + 1, y) : H(x - 1, y) - H(x, y);
            const double dy = y + 1 < h ? H(x, y) - H(x, y + 1) : H(x, y - 1) - H(x, y);
            const double len = std::sqrt(dx * dx + dy * dy + scale * scale);
            qorb::CiColor& p = image(x, y);
            p[2] = std::uint8_t(std::trunc(dx * 127.5 / len + 127.5));
            p[1] = std::uint8_t(std::trunc(dy * 127.5 / len + 127.5));
            p[0] = std::uint8_t(std::trunc(scale * 127.5 / len + 127.5));
        }
    return true;
}

bool Cgl::LoadMultiTextures(bool trench, bool stitch, unsigned& stitchId, unsigned& bumpId, int index) {
    BeginScene();
    auto fail = [&] {
        EndScene();
        return false;
    };
    qorb::CImagePixel S, T;
    if (stitch) {
        if (!ReadBmp(WorkFile("~Stitch%04u.bmp", index), S)) return fail();
        for (qorb::CiColor* p = S.GetBuffer(); p != S.GetBufferEnd(); ++p)
            if ((*p)[3] == 0) p->Set(255, 255, 255, 0);
        UploadTexture(stitchId, S);
        // Clamped at the edges: the setting belongs to the stitch texture just bound.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    if (trench) {
        if (!ReadBmp(WorkFile("~Trench%04u.bmp", index), T)) return fail();
        if (stitch) {
            qorb::CImagePixel U;
            if (!ReadBmp(WorkFile("~StitchBump%04u.bmp", index), U)) return fail();
            // The three images of one index are mixed pixel by pixel; other sizes cannot be.
            if (U.GetWidth() != T.GetWidth() || U.GetHeight() != T.GetHeight() || S.GetWidth() != T.GetWidth() ||
                S.GetHeight() != T.GetHeight())
                return fail();
            for (unsigned y = 0; y < T.GetHeight(); ++y)
                for (unsigned x = 0; x < T.GetWidth(); ++x) {
                    qorb::CiColor& t = T(x, y);
                    for (int k = 0; k < 3; ++k) {
                        int v = t[k] / 2;
                        if (S(x, y)[3] != 0) v += U(x, y)[k] / 2;
                        t[k] = std::uint8_t(v);
                    }
                }
        }
    } else if (!stitch) {
        EndScene();
        return true;
    } else if (!ReadBmp(WorkFile("~StitchBump%04u.bmp", index), T)) {
        return fail();
    }
    if (!MakeNormalMapFromHMap(T, 10.0)) return fail();
    UploadTexture(bumpId, T);
    EndScene();
    return true;
}
