// Textures on the pieces: the engine's apply, copy and reload (one scene texture per file, shared and
// counted), a piece textured with assimp's uvtest.png showing at sampled pixels the texel its
// coordinates name in the shared texture, the placement drags and their undo steps, and the copy tool.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "model/ZModel.h"
#include "platform/Prompt.h"
#include "testsupport/GLFrameProbe.h"
#include "ui/edit3d/tests/DemoToyMesh.h"
#include "ui/view3d/tests/PieceFrames.h"
#include "ui/view3d/tests/ViewWindow.h"

using piecetest::Frame;
using piecetest::Grab;
using qorb::CToyMesh;
using qorb::Pnt3;

namespace {

const std::string kModels = "/usr/share/assimp/models/";
const std::string kUvTest = kModels + "LWO/LWO2/uvtest.png";
const std::string kDuck = kModels + "Collada/duckCM.tga";
const std::string kImage1 = kModels + "3DS/IMAGE1.jpg";
constexpr char kNoTexture[] = "无法找到纹理数据!";

// Spread of a piece's texture coordinates about their mean.
double Spread(const CToyMesh& p) {
    double cs = 0, ct = 0;
    for (const qorb::ZVert& v : p.m_vertices) cs += v.UV().x, ct += v.UV().y;
    cs /= p.GetVSize(), ct /= p.GetVSize();
    double d = 0;
    for (const qorb::ZVert& v : p.m_vertices) d += std::hypot(v.UV().x - cs, v.UV().y - ct);
    return d / p.GetVSize();
}

class Textures : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kUvTest)) GTEST_SKIP() << "assimp-testmodels is not installed";
        dir = std::filesystem::temp_directory_path() / ("corvane-textures-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        corvane::testing::DemoMesh sm;
        if (!ReadCgalDemoToyMesh(dir, "bear.off", 300, sm, bear)) GTEST_SKIP() << "no CGAL demo data";
        w = std::make_unique<viewtest::ViewWindow>(false);
        w->OpenFromFront(piecetest::HalvesDesign(bear, true));
        w->view->m_bShowRuler = false;
    }
    void TearDown() override {
        w.reset();
        std::filesystem::remove_all(dir);
    }
    CModelView& View() { return *w->view; }
    CModelEditEngine& Engine() { return w->view->GetEditEngine(); }
    CToyMesh& Piece(int i) { return *w->view->GetModel()->GetUnwrappedMesh(i); }
    int Modified() const { return w->doc.modifyCount; }
    // The window point over the middle of a face of piece i that faces the viewer squarely.
    CPoint OverPiece(int i) {
        CModelView& v = View();
        const corvane::testing::GLFrameProbe probe = piecetest::ProbeOf(v);
        CRect r;
        v.GetClientRect(&r);
        const CToyMesh& p = Piece(i);
        double best = -1;
        CPoint at(-1, -1);
        for (int f = 0; f < p.GetFSize(); f += 7) {
            const qorb::ZFace& face = p.GetF(f);
            const Pnt3 c = (p.GetV(face.p(0)).Co3d() + p.GetV(face.p(1)).Co3d() + p.GetV(face.p(2)).Co3d()) * (1.0 / 3);
            const double facing = face.Normal().dotmultiple(v.GetViewDirection()) + c.z * 1e-4;
            if (facing <= best) continue;
            const Pnt3 win = probe.Project(c);
            best = facing;
            at = CPoint(int(win.x), r.Height() - 1 - int(win.y));
        }
        return at;
    }
    std::filesystem::path dir;
    CToyMesh bear;
    std::unique_ptr<viewtest::ViewWindow> w;
};

}  // namespace

TEST_F(Textures, ApplyAttachesClearsAndPlacesRelatively) {
    platform::PromptRecorder prompts;
    CToyMesh& p = Piece(0);
    // "清除" on a piece without texture changes nothing.
    int before = Modified();
    Engine().ApplyTextureToMesh("清除", &p, Pnt3(1, 1, 1), Pnt3(), 0);
    EXPECT_EQ(Modified(), before);

    Engine().ApplyTextureToMesh(CString(kUvTest), &p, Pnt3(1, 1, 1), Pnt3(), 0);
    EXPECT_EQ(Modified(), before + 1);
    EXPECT_EQ(View().GetRenderMode(), 2);
    ASSERT_GE(p.GetTexIdx(), 0);
    EXPECT_EQ(p.GetTexFileName().str(), kUvTest);
    ASSERT_TRUE(p.m_bHasTexCoord);
    const double L = std::floor(View().GetModel()->m_TexLength);
    EXPECT_NEAR(p.GetV(5).UV().x, p.GetV(5).Co2d().x / L, 1e-12);
    EXPECT_NEAR(p.GetV(5).UV().y, -p.GetV(5).Co2d().y / L, 1e-12);
    // The same name with the identity: only the mode and the counter.
    const Pnt3 uv(p.GetV(5).UV().x, p.GetV(5).UV().y, 0);
    Engine().ApplyTextureToMesh(CString(kUvTest), &p, Pnt3(1, 1, 1), Pnt3(), 0);
    EXPECT_EQ(Modified(), before + 2);
    EXPECT_EQ(p.GetV(5).UV().x, uv.x);
    // A scale of 2 twice works on the coordinates as they are: four times the spread.
    const double spread = Spread(p);
    Engine().ApplyTextureToMesh(CString(kUvTest), &p, Pnt3(2, 2, 1), Pnt3(), 0);
    Engine().ApplyTextureToMesh(CString(kUvTest), &p, Pnt3(2, 2, 1), Pnt3(), 0);
    EXPECT_NEAR(Spread(p), 4 * spread, 1e-9 * spread);
    EXPECT_TRUE(prompts.Messages().empty());

    // Both pieces on one file share one scene texture; clearing one leaves the other's.
    qorb::C3DScene& scene = w->doc.GetScene();
    Engine().ApplyTextureToMesh(CString(kUvTest), &Piece(1), Pnt3(1, 1, 1), Pnt3(), 0);
    EXPECT_EQ(scene.GetTextureCount(), 1u);
    EXPECT_EQ(Piece(1).GetTexIdx(), p.GetTexIdx());
    EXPECT_EQ(w->doc.TextureUsers(p.GetTexIdx()), 2);
    Engine().ApplyTextureToMesh("清除", &p, Pnt3(1, 1, 1), Pnt3(), 0);
    EXPECT_EQ(p.GetTexIdx(), -1);
    EXPECT_TRUE(p.GetTexFileName().empty());
    EXPECT_EQ(scene.GetTextureCount(), 1u);
    EXPECT_EQ(w->doc.TextureUsers(Piece(1).GetTexIdx()), 1);
    EXPECT_GT(scene.GetTexture(Piece(1).GetTexIdx())->GetImage().GetWidth(), 0u);
}

TEST_F(Textures, FilesThatCannotBeLoadedLeaveThePieceUntextured) {
    // A fifo, an image that is no image, a missing file: each refused with the message.
    const std::string fifo = (dir / "pipe.png").string(), bad = (dir / "bad.png").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::ofstream(bad) << "not a png";
    for (const std::string& name : {fifo, bad, (dir / "missing.jpg").string()}) {
        platform::PromptRecorder prompts;
        CToyMesh& p = Piece(0);
        const int before = Modified();
        Engine().ApplyTextureToMesh(CString(name), &p, Pnt3(1, 1, 1), Pnt3(), 0);
        EXPECT_EQ(prompts.Messages(), std::vector<std::string>{kNoTexture}) << name;
        EXPECT_EQ(p.GetTexIdx(), -1);
        EXPECT_TRUE(p.GetTexFileName().empty());
        EXPECT_EQ(Modified(), before);
    }
    EXPECT_EQ(w->doc.GetScene().GetTextureCount(), 0u);

    // A texture length below 1 gives no coordinates: the piece stays untextured, nothing not finite.
    qorb::ZModel& model = *View().GetModel();
    model.m_TexLength = 0.5;
    model.m_bTexLengthCalculated = true;
    CToyMesh& q = Piece(1);
    Engine().ApplyTextureToMesh(CString(kUvTest), &q, Pnt3(2, 2, 1), Pnt3(0.5, 0, 0), 0.3);
    EXPECT_FALSE(q.m_bHasTexCoord);
    EXPECT_EQ(q.GetTexIdx(), -1);
    for (const qorb::ZVert& v : q.m_vertices) ASSERT_TRUE(std::isfinite(v.UV().x) && std::isfinite(v.UV().y));
}

TEST_F(Textures, ReloadSharesImagesAndReportsMissingFilesOnce) {
    qorb::ZModel& model = *View().GetModel();
    model.InsertOneUnwrappedMesh(model.GetUnwrappedMeshSize() - 1, new CToyMesh(Piece(0)));
    const int n = model.GetUnwrappedMeshSize() - 1;
    ASSERT_EQ(n, 3);
    {
        platform::PromptRecorder prompts;
        for (int i = 0; i < n; ++i) Piece(i).SetTexFileName(qorb::String((dir / ("gone" + std::to_string(i) + ".png")).string().c_str()));
        EXPECT_TRUE(Engine().ReloadTextures());
        EXPECT_EQ(prompts.Messages().size(), 1u);
        for (int i = 0; i < n; ++i) EXPECT_EQ(Piece(i).GetTexFileName().str(), (dir / ("gone" + std::to_string(i) + ".png")).string());
    }
    {
        // Two pieces on one image and one on another: two scene textures, each loaded once.
        platform::PromptRecorder prompts;
        Piece(0).SetTexFileName(qorb::String(kDuck.c_str()));
        Piece(1).SetTexFileName(qorb::String(kImage1.c_str()));
        Piece(2).SetTexFileName(qorb::String(kDuck.c_str()));
        EXPECT_TRUE(Engine().ReloadTextures());
        EXPECT_TRUE(prompts.Messages().empty());
        EXPECT_EQ(w->doc.GetScene().GetTextureCount(), 2u);
        EXPECT_EQ(Piece(0).GetTexIdx(), Piece(2).GetTexIdx());
        EXPECT_NE(Piece(0).GetTexIdx(), Piece(1).GetTexIdx());
        EXPECT_EQ(w->doc.TextureUsers(Piece(0).GetTexIdx()), 2);
        for (int i = 0; i < n; ++i) EXPECT_TRUE(Piece(i).m_bHasTexCoord);
    }
    {
        // An unreadable image loses its name; reported once, and not read again.
        const std::string bad = (dir / "bad.tga").string();
        std::ofstream(bad) << "not a tga";
        platform::PromptRecorder prompts;
        Piece(0).SetTexFileName(qorb::String(bad.c_str()));
        Piece(2).SetTexFileName(qorb::String(bad.c_str()));
        EXPECT_TRUE(Engine().ReloadTextures());
        EXPECT_EQ(prompts.Messages().size(), 1u);
        EXPECT_TRUE(Piece(0).GetTexFileName().empty());
        EXPECT_TRUE(Piece(2).GetTexFileName().empty());
        EXPECT_EQ(Piece(1).GetTexFileName().str(), kImage1);
    }
}

// The textured piece's pixels against the texels its coordinates name: the same frame drawn again
// with the image made white gives the lighting, so a pixel is texel x lighting / 255.
TEST_F(Textures, TexturedPieceShowsTheTexelItsCoordinatesName) {
    CModelView& v = View();
    CToyMesh& p = Piece(0);
    Engine().ApplyTextureToMesh(CString(kUvTest), &p, Pnt3(1, 1, 1), Pnt3(), 0);
    Piece(1).m_bShow = false;
    ASSERT_EQ(v.GetRenderMode(), 2);
    // Close up, so that the faces cover many pixels.
    v.SetViewSize(v.GetViewSize() / 4);
    qorb::Texture& texture = *w->doc.GetScene().GetTexture(p.GetTexIdx());
    const qorb::CImagePixel image = texture.GetImage();
    ASSERT_EQ(image.GetWidth(), 512u);
    const Frame lit = Grab(v);
    qorb::CImagePixel white;
    white.SetSize(image.GetWidth(), image.GetHeight());
    for (qorb::CiColor* c = white.GetBuffer(); c != white.GetBufferEnd(); ++c) *c = qorb::CiColor(255, 255, 255, 255);
    texture.GetImage() = white;
    const Frame light = Grab(v);
    texture.GetImage() = image;

    const corvane::testing::GLFrameProbe probe = piecetest::ProbeOf(v);
    // The texel of the image at texture coordinates (s, t), bilinear, repeated; row 0 of the image
    // is at the top of the texture.
    const int W = int(image.GetWidth()), H = int(image.GetHeight());
    auto texel = [&](double s, double t, int k) {
        const double x = s * W - 0.5, y = t * H - 0.5;
        const double fx = std::floor(x), fy = std::floor(y);
        double sum = 0;
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx) {
                const int ix = ((int(fx) + dx) % W + W) % W, iy = ((int(fy) + dy) % H + H) % H;
                const double wgt = (dx ? x - fx : 1 - (x - fx)) * (dy ? y - fy : 1 - (y - fy));
                const qorb::CiColor& c = image(unsigned(ix), unsigned(H - 1 - iy));
                sum += wgt * (k == 0 ? c[2] : k == 1 ? c[1] : c[0]);
            }
        return sum;
    };
    int checked = 0, matched = 0;
    for (int f = 0; f < p.GetFSize(); ++f) {
        const qorb::ZFace& face = p.GetF(f);
        const Pnt3& n = face.Normal();
        const Pnt3& view = v.GetViewDirection();
        if (n.dotmultiple(view) < 0.9 * n.GetLength() * view.GetLength()) continue;
        Pnt3 win[3];
        for (int k = 0; k < 3; ++k) {
            const qorb::ZVert& q = p.GetV(face.p(k));
            win[k] = probe.Project(q.Co3d() + q.Normal() * v.m_dSurfaceOffset);
        }
        // The pixel centre nearest the projected centroid, and its weights in the projected triangle.
        const double px = std::floor((win[0].x + win[1].x + win[2].x) / 3) + 0.5;
        const double py = std::floor((win[0].y + win[1].y + win[2].y) / 3) + 0.5;
        const double d = (win[1].x - win[0].x) * (win[2].y - win[0].y) - (win[2].x - win[0].x) * (win[1].y - win[0].y);
        if (std::fabs(d) < 40) continue;  // too small to hold its pixel well inside
        const double b1 = ((px - win[0].x) * (win[2].y - win[0].y) - (win[2].x - win[0].x) * (py - win[0].y)) / d;
        const double b2 = ((win[1].x - win[0].x) * (py - win[0].y) - (px - win[0].x) * (win[1].y - win[0].y)) / d;
        const double b0 = 1 - b1 - b2;
        if (std::min({b0, b1, b2}) < 0.15) continue;
        const qorb::Pnt2 &u0 = p.GetV(face.p(0)).UV(), &u1 = p.GetV(face.p(1)).UV(), &u2 = p.GetV(face.p(2)).UV();
        const double s = b0 * u0.x + b1 * u1.x + b2 * u2.x, t = b0 * u0.y + b1 * u1.y + b2 * u2.y;
        const int x = int(px), y = lit.h - 1 - int(py);
        if (x < 0 || y < 0 || x >= lit.w || y >= lit.h) continue;
        ++checked;
        bool ok = true;
        for (int k = 0; k < 3; ++k) ok = ok && std::fabs(texel(s, t, k) * light.At(x, y)[k] / 255.0 - lit.At(x, y)[k]) <= 12;
        matched += ok;
    }
    ASSERT_GT(checked, 100);
    // A sample may lie behind a nearer fold of the same piece.
    EXPECT_GE(matched, checked * 95 / 100) << matched << " of " << checked;
}

TEST_F(Textures, ApplyToAllIsOneStepAndPlacementDragsRecordBeforeAndAfter) {
    CModelView& v = View();
    CWyDoc& doc = w->doc;
    const CPoint at = OverPiece(0);
    // A chosen image on a click beside the pieces: cancelled, nothing applied.
    v.m_strTexFile = CString(kUvTest);
    v.m_bTexturePickMode = true;
    v.ApplyChosenTexture(CPoint(2, 2));
    EXPECT_FALSE(v.m_bTexturePickMode);
    EXPECT_FALSE(Engine().m_undo.CanUndo());
    // With apply-to-all: every piece, one step.
    v.m_bTexturePickMode = true;
    v.m_bTexAllPieces = true;
    v.ApplyChosenTexture(at);
    EXPECT_FALSE(v.m_bTexturePickMode);
    EXPECT_EQ(Piece(0).GetTexFileName().str(), kUvTest);
    EXPECT_EQ(Piece(1).GetTexFileName().str(), kUvTest);
    EXPECT_EQ(Engine().m_undo.GetUndoDepth(), 1);
    EXPECT_TRUE(doc.State().m_Pending.texRecords.empty());
    Engine().UnDo();
    EXPECT_TRUE(Piece(0).GetTexFileName().empty());
    EXPECT_TRUE(Piece(1).GetTexFileName().empty());
    Engine().ReDo();
    ASSERT_EQ(Piece(1).GetTexFileName().str(), kUvTest);

    // The scale tool: a click without drag records nothing, a drag below 0.001 nothing, and the scale
    // stops at its limits.
    v.m_nToolMode = TOOL_TEXTURE_SCALE;
    v.GetModel()->SetSelUnwrappedMeshIdx(0);
    const int depth = Engine().m_undo.GetUndoDepth();
    w->Click(Qt::LeftButton, QPoint(at.x, at.y));
    EXPECT_EQ(Engine().m_undo.GetUndoDepth(), depth);
    // Dragging left grows the scale by 1.03 a step, right shrinks it by 0.97.
    auto drag = [&](int dx, int steps) {
        v.OnLButtonDown(MK_LBUTTON, at);
        for (int i = 1; i <= steps; ++i) v.OnMouseMoveTexture(CPoint(at.x + dx * i, at.y));
        v.OnLButtonUp(0, CPoint(at.x + dx * steps, at.y));
    };
    Piece(0).m_TexScale = Pnt3(9, 9, 9);
    drag(-1, 8);
    EXPECT_EQ(Engine().m_undo.GetUndoDepth(), depth + 1);
    EXPECT_LT(Piece(0).m_TexScale.x, CModelView::kMaxTextureScale);
    EXPECT_GT(Piece(0).m_TexScale.x * 1.03, CModelView::kMaxTextureScale);
    Piece(0).m_TexScale = Pnt3(0.0115, 0.0115, 0.0115);
    drag(1, 10);
    EXPECT_GE(Piece(0).m_TexScale.x, CModelView::kMinTextureScale);
    EXPECT_LT(Piece(0).m_TexScale.x * 0.97, CModelView::kMinTextureScale);
    for (const qorb::ZVert& q : Piece(0).m_vertices) ASSERT_TRUE(std::isfinite(q.UV().x));
    // A drag below 0.001 model units: no step.
    const int d2 = Engine().m_undo.GetUndoDepth();
    v.OnLButtonDown(MK_LBUTTON, at);
    EXPECT_FALSE(v.OnMouseMoveTexture(at));
    v.OnLButtonUp(0, at);
    EXPECT_EQ(Engine().m_undo.GetUndoDepth(), d2);
}

TEST_F(Textures, CopyToolGivesTheCurrentTextureAndKeepsTheSelection) {
    CModelView& v = View();
    CWyDoc& doc = w->doc;
    Engine().ApplyTextureToMesh(CString(kDuck), &Piece(0), Pnt3(1, 1, 1), Pnt3(), 0);
    DocState& s = doc.State();
    s.m_CurTexture = Piece(0).GetTexIdx();
    s.m_CurTextureFile = Piece(0).GetTexFileName();
    s.m_CurTextureScale[0] = s.m_CurTextureScale[1] = 2;
    s.m_CurTextureRotation = 0.5;
    v.m_nSelPiece = 0;
    v.GetModel()->SetSelUnwrappedMeshIdx(0);
    v.m_nToolMode = TOOL_TEXTURE_COPY;
    const CPoint at = OverPiece(1);
    const int before = Modified(), depth = Engine().m_undo.GetUndoDepth();
    EXPECT_TRUE(v.OnLButtonDownTextureCopy(at));
    EXPECT_EQ(Piece(1).GetTexFileName().str(), kDuck);
    EXPECT_EQ(Piece(1).GetTexIdx(), Piece(0).GetTexIdx());
    EXPECT_EQ(Piece(1).m_TexScale.x, 2);
    EXPECT_EQ(Piece(1).m_TexAngle, 0.5);
    EXPECT_EQ(Engine().m_undo.GetUndoDepth(), depth + 1);
    EXPECT_GT(Modified(), before);
    // The selection stays on the source piece.
    EXPECT_EQ(v.m_nSelPiece, 0);
    EXPECT_EQ(v.GetModel()->GetSelUnwrappedMeshIdx(), 0);
    // The same copy again changes nothing: no step, the counter stays.
    const int after = Modified();
    EXPECT_TRUE(v.OnLButtonDownTextureCopy(at));
    EXPECT_EQ(Engine().m_undo.GetUndoDepth(), depth + 1);
    EXPECT_EQ(Modified(), after);
    // Beside the pieces: false, the piece index -1, nothing recorded.
    EXPECT_FALSE(v.OnLButtonDownTextureCopy(CPoint(2, 2)));
    EXPECT_EQ(v.m_nSelPiece, -1);
    EXPECT_EQ(Engine().m_undo.GetUndoDepth(), depth + 1);
}

// Each image goes to OpenGL once: frames that change nothing upload nothing, a placement is drawn
// at once (its coordinates carry no stamp), and the image's object lasts while a piece uses it.
TEST_F(Textures, EachImageIsUploadedOnceAndFreedWithItsLastPiece) {
    CModelView& v = View();
    Engine().ApplyTextureToMesh(CString(kUvTest), &Piece(0), Pnt3(1, 1, 1), Pnt3(), 0);
    Engine().ApplyTextureToMesh(CString(kUvTest), &Piece(1), Pnt3(1, 1, 1), Pnt3(), 0);
    ASSERT_EQ(Piece(0).GetTexIdx(), Piece(1).GetTexIdx());
    const qorb::Texture* texture = w->doc.GetScene().GetTexture(Piece(0).GetTexIdx());
    Cgl& gl = v.GetGL();
    const Frame first = Grab(v);
    const int uploads = gl.TextureUploads();
    EXPECT_NE(gl.TextureObjectOf(texture), 0u);
    EXPECT_EQ(Grab(v).px, first.px);
    EXPECT_EQ(gl.TextureUploads(), uploads) << "one upload for the two pieces and both frames";
    // A placement step: the next frame shows it, as a view with no buffers does.
    Engine().TransformTextureCoords(Piece(0), Pnt3(1.5, 1.5, 1), Pnt3(0.1, 0, 0), 0.2);
    const Frame placed = Grab(v);
    EXPECT_NE(placed.px, first.px);
    v.GetGL().BeginScene();
    v.m_PieceBuffers.Release();
    v.GetGL().EndScene();
    EXPECT_EQ(Grab(v).px, placed.px);
    EXPECT_EQ(gl.TextureUploads(), uploads);
    // Cleared from one piece, the image stays for the other; from both, its object goes.
    Engine().ApplyTextureToMesh(CString("清除"), &Piece(0), Pnt3(1, 1, 1), Pnt3(), 0);
    Grab(v);
    EXPECT_NE(gl.TextureObjectOf(texture), 0u);
    Engine().ApplyTextureToMesh(CString("清除"), &Piece(1), Pnt3(1, 1, 1), Pnt3(), 0);
    Grab(v);
    EXPECT_EQ(gl.TextureObjectOf(texture), 0u);
    EXPECT_EQ(gl.TextureUploads(), uploads);
}
