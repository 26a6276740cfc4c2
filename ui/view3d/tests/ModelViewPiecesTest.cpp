// The pieces on the model, checked by their pixels: over CGAL's demo bear (libcgal-demo) and over the
// sample design, every pixel of a piece is the blend of the piece colour drawn opaque with the frame
// without the piece, at the opacity the view gives pieces; the rules of hidden faces, stretch mode,
// selection colours and type-2 outlines; grain lines, marks and notches where the model is shown.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/mesh/ZBaseMesh.h"
#include "model/ZModel.h"
#include "platform/ui/IdleFrame.h"
#include "sys/SysManager.h"
#include "testsupport/GLFrameProbe.h"
#include "testsupport/TestHome.h"
#include "ui/edit3d/tests/DemoToyMesh.h"
#include "ui/frame/ModelViewDialogs.h"
#include "ui/view3d/tests/PieceFrames.h"
#include "ui/view3d/tests/ViewWindow.h"

using piecetest::Frame;
using piecetest::Grab;
using qorb::CToyMesh;
using qorb::Pnt3;

namespace {

// Pixels where the frame with the pieces is not the blend a * opaque + (1 - a) * without (each
// channel within 3), and how many pixels the pieces changed. With insideOnly, pixels where no model
// surface lies behind the piece (the background shows without it) are left out: a shaded skin's back
// layer shows through there, in its own lighting.
struct BlendCheck {
    int wrong = 0, covered = 0, changed = 0;
};
BlendCheck CheckBlend(const Frame& without, const Frame& opaque, const Frame& blended, double a, bool insideOnly) {
    BlendCheck c;
    for (int y = 0; y < without.h; ++y)
        for (int x = 0; x < without.w; ++x) {
            c.changed += !without.Same(blended, x, y);
            if (without.Same(opaque, x, y)) {
                c.wrong += !without.Same(blended, x, y);
                continue;
            }
            // The corner pixel is background.
            if (insideOnly && std::equal(without.At(x, y), without.At(x, y) + 3, without.At(0, 0))) continue;
            ++c.covered;
            for (int k = 0; k < 3; ++k) {
                const double want = a * opaque.At(x, y)[k] + (1 - a) * without.At(x, y)[k];
                if (std::fabs(want - blended.At(x, y)[k]) > 3) {
                    ++c.wrong;
                    break;
                }
            }
        }
    return c;
}

void ShowPieces(qorb::ZModel& model, bool show) {
    for (int i = 0; i + 1 < model.GetUnwrappedMeshSize(); ++i) model.GetUnwrappedMesh(i)->m_bShow = show;
}

// The three frames of the blend check in the view's current render mode.
BlendCheck BlendOfPieces(CModelView& view) {
    qorb::ZModel& model = *view.GetModel();
    const double opacity = view.m_dPieceOpacity;
    ShowPieces(model, false);
    const Frame without = Grab(view);
    ShowPieces(model, true);
    view.m_dPieceOpacity = 1;
    const Frame opaque = Grab(view);
    view.m_dPieceOpacity = opacity;
    const Frame blended = Grab(view);
    // The two-pass skin of mode 0 keeps only its nearest layer, also at the rim.
    return CheckBlend(without, opaque, blended, opacity * opacity * opacity, view.GetRenderMode() != 0);
}

class DemoBearPieces : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("corvane-pieces-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        corvane::testing::DemoMesh sm;
        if (!ReadCgalDemoToyMesh(dir, "bear.off", 300, sm, bear)) GTEST_SKIP() << "no CGAL demo data";
        w = std::make_unique<viewtest::ViewWindow>(false);
        w->OpenFromFront(piecetest::HalvesDesign(bear, false));
        w->view->m_Colors.cr3DPatch = RGB(40, 200, 60);
        w->view->m_bShowRuler = false;
    }
    void TearDown() override {
        w.reset();
        std::filesystem::remove_all(dir);
    }
    CToyMesh& Piece() { return *w->view->GetModel()->GetUnwrappedMesh(0); }
    std::filesystem::path dir;
    qorb::CToyMesh bear;
    std::unique_ptr<viewtest::ViewWindow> w;
};

}  // namespace

TEST_F(DemoBearPieces, TranslucentSkinBlendsOverTheModelInEveryRenderMode) {
    for (int mode : {0, 1, 2, 3}) {
        w->view->SetRenderMode(mode);
        const BlendCheck c = BlendOfPieces(*w->view);
        EXPECT_GT(c.covered, 2000) << "mode " << mode;
        EXPECT_EQ(c.wrong, 0) << "mode " << mode;
    }
}

TEST_F(DemoBearPieces, FacesOverHiddenModelFacesAreLeftOutInModesOneAndThree) {
    qorb::CToyMesh& model = w->view->GetModel()->Get3DMesh();
    // Hide the model's left arm region: every face left of x = -40.
    auto hide = [&](bool hidden) {
        for (int f = 0; f < model.GetFSize(); ++f) {
            const qorb::ZFace& face = model.GetF(f);
            if (model.GetV(face.p(0)).Co3d().x < -40) model.GetF(f).GetVisible() = !hidden;
        }
        w->view->InvalidateSurface();
    };
    struct Case {
        int mode, type;
        bool lessCovered;  // the hidden part takes piece pixels away
    } cases[] = {{1, 1, true}, {3, 1, true}, {1, 3, false}};
    for (const Case& k : cases) {
        w->view->SetRenderMode(k.mode);
        Piece().m_Type = k.type;
        hide(false);
        const BlendCheck all = BlendOfPieces(*w->view);
        hide(true);
        const BlendCheck part = BlendOfPieces(*w->view);
        hide(false);
        EXPECT_EQ(part.wrong, 0) << k.mode << "/" << k.type;
        if (k.lessCovered)
            EXPECT_LT(part.changed, all.changed * 0.95) << k.mode;
        else
            EXPECT_GE(part.changed, all.changed * 0.95) << "type 3 never skips";
    }
}

TEST_F(DemoBearPieces, SelectionColoursAndStretchMode) {
    CModelView& v = *w->view;
    qorb::ZModel& model = *v.GetModel();
    v.SetRenderMode(1);
    v.m_dPieceOpacity = 1;
    v.m_Colors.crSelectedPatch = RGB(220, 30, 200);
    ShowPieces(model, false);
    const Frame without = Grab(v);
    ShowPieces(model, true);
    // The dominant channel of the piece's pixels, by selection and own colour.
    auto dominant = [&]() {
        const Frame f = Grab(v);
        long sum[3] = {0, 0, 0};
        for (int y = 0; y < f.h; ++y)
            for (int x = 0; x < f.w; ++x)
                if (!f.Same(without, x, y))
                    for (int k = 0; k < 3; ++k) sum[k] += f.At(x, y)[k];
        return Pnt3(double(sum[0]), double(sum[1]), double(sum[2]));
    };
    struct Case {
        bool own, selected;
        int high, low;  // channel indices: the strongest, the weakest
    } cases[] = {{false, false, 1, 0}, {false, true, 0, 1}, {true, false, 0, 2}, {true, true, 2, 0}};
    for (const Case& k : cases) {
        Piece().m_bColorFlag = k.own;
        Piece().m_Color = 0x2020E0;  // red in the low byte: (224, 32, 32); selected shows its inverse
        model.SetSelUnwrappedMeshIdx(k.selected ? 0 : -1);
        const Pnt3 s = dominant();
        const double c[3] = {s.x, s.y, s.z};
        EXPECT_GT(c[k.high], 1.5 * c[k.low]) << k.own << k.selected;
    }
    model.SetSelUnwrappedMeshIdx(-1);
    Piece().m_bColorFlag = false;

    // Stretch mode: no model surface; pieces of type 3 only.
    v.m_bStretchMode = true;
    const Frame bare = [&] {
        ShowPieces(model, false);
        Frame f = Grab(v);
        ShowPieces(model, true);
        return f;
    }();
    int changed = 0;
    const Frame type1 = Grab(v);
    for (int y = 0; y < bare.h; ++y)
        for (int x = 0; x < bare.w; ++x) changed += !bare.Same(type1, x, y);
    EXPECT_EQ(changed, 0);
    Piece().m_Type = 3;
    const Frame type3 = Grab(v);
    changed = 0;
    for (int y = 0; y < bare.h; ++y)
        for (int x = 0; x < bare.w; ++x) changed += !bare.Same(type3, x, y);
    EXPECT_GT(changed, 2000);
    v.m_bStretchMode = false;
}

TEST_F(DemoBearPieces, OneEntrySwitchesTheDeformationDisplayOffAndOutlinesKeepWidthTwo) {
    CModelView& v = *w->view;
    qorb::ZModel& model = *v.GetModel();
    // A dashed outline of a type-2 piece.
    Piece().m_Type = 2;
    Piece().m_LoopPts.push_back(Pnt3(-50, 0, 200));
    Piece().m_LoopPts.push_back(Pnt3(50, 0, 200));
    v.m_bShowGrainLines = false;
    v.Render();
    platform::ui::DrawPendingFrames();
    v.GetGL().BeginScene();
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    v.GetGL().EndScene();
    EXPECT_EQ(width, 2.0f);

    // Only the trailing entry: nothing drawn, the display off.
    qorb::cvector<qorb::CToyMesh*>& list = *model.GetUnwrappedMeshVarray();
    delete list[0];
    list.erase(list.begin());
    ASSERT_EQ(model.GetUnwrappedMeshSize(), 1);
    v.m_bShowDeform = v.m_bTensionDisplay = true;
    v.Render();
    platform::ui::DrawPendingFrames();
    EXPECT_FALSE(v.m_bShowDeform);
    EXPECT_FALSE(v.m_bTensionDisplay);
}

TEST(SamplePieces, TheSampleDesignsPiecesBlendOverItsModel) {
    const std::string path = std::string(CORVANE_SOURCE_DIR) + "/samples/bear.wy";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "no sample design in this tree";
    CSysManager* sys = CSysManager::GetInstance();
    corvane::testing::ScopedHome home;
    viewtest::ViewWindow w(false);
    ASSERT_TRUE(sys->LoadScene(CString(path)));
    sys->ClearCurFile();
    ASSERT_GE(w.doc.GetUnwrappedMeshSize(), 3) << "the sample has pieces";
    w.view->SetStandardView(0);
    w.view->ZoomToModel();
    w.view->m_bShowRuler = false;
    // The skins alone: the grain lines over them are drawn whether they blend or not.
    w.view->m_bShowGrainLines = false;
    for (int mode : {0, 1}) {
        w.view->SetRenderMode(mode);
        const BlendCheck c = BlendOfPieces(*w.view);
        EXPECT_GT(c.covered, 2000) << "mode " << mode;
        // Where two pieces meet along a seam both skins may cover the seam's pixels.
        EXPECT_LE(c.wrong, c.covered / 200) << "mode " << mode << " of " << c.covered;
    }
}

// Grain lines and marks appear only where the model under them is shown and, for marks, on faces
// that face the viewer; the notch switch hides notches.
TEST_F(DemoBearPieces, DecorationsFollowTheShownModelFaces) {
    CModelView& v = *w->view;
    v.SetRenderMode(1);
    CToyMesh& piece = Piece();
    qorb::CToyMesh& model = v.GetModel()->Get3DMesh();
    const Pnt3& dir = v.GetViewDirection();
    std::vector<int> front, back;
    for (int f = 0; f < piece.GetFSize(); ++f) {
        const Pnt3& n = piece.GetF(f).Normal();
        const double c = n.dotmultiple(dir) / (n.GetLength() * dir.GetLength());
        if (c > 0.9) front.push_back(f);
        if (c < -0.9) back.push_back(f);
    }
    ASSERT_GT(front.size(), 20u);
    ASSERT_FALSE(back.empty());
    auto centre = [&](int f) {
        const qorb::ZFace& face = piece.GetF(f);
        return (piece.GetV(face.p(0)).Co3d() + piece.GetV(face.p(1)).Co3d() + piece.GetV(face.p(2)).Co3d()) * (1.0 / 3);
    };
    auto changedBy = [&](const std::function<void()>& add, const std::function<void()>& remove) {
        const Frame without = Grab(v);
        add();
        const Frame with = Grab(v);
        remove();
        int n = 0;
        for (int y = 0; y < with.h; ++y)
            for (int x = 0; x < with.w; ++x) n += !with.Same(without, x, y);
        return n;
    };
    // A grain line through the centres of ten front faces, each segment over its first face.
    qorb::CGline arrow;
    for (int k = 0; k < 10; ++k) {
        arrow.partPts[0].push_back(centre(front[size_t(k) * 2]));
        arrow.partFaces[0].push_back(front[size_t(k) * 2]);
    }
    auto addArrow = [&] { piece.m_Arrows.push_back(arrow); };
    auto dropArrow = [&] { piece.m_Arrows.clear(); };
    auto hideUnder = [&](int f, bool hidden) {
        for (int k = 0; k < 3; ++k) model.GetF(piece.GetV(piece.GetF(f).p(k)).parentFaceId).GetVisible() = !hidden;
        v.InvalidateSurface();
    };
    const int whole = changedBy(addArrow, dropArrow);
    EXPECT_GT(whole, 20);
    for (int k = 0; k < 9; ++k) hideUnder(front[size_t(k) * 2], true);
    EXPECT_EQ(changedBy(addArrow, dropArrow), 0) << "every segment over a hidden face";
    for (int k = 0; k < 9; ++k) hideUnder(front[size_t(k) * 2], false);
    hideUnder(front[0], true);
    const int lessOne = changedBy(addArrow, dropArrow);
    EXPECT_LT(lessOne, whole);
    EXPECT_GT(lessOne, 0);
    hideUnder(front[0], false);
    v.m_bShowGrainLines = false;
    EXPECT_EQ(changedBy(addArrow, dropArrow), 0);

    // A filled disc mark of radius 4 on a face: drawn facing the viewer, not on a back face.
    auto mark = [&](int f) {
        qorb::CMarkPoint m;
        m.kind = 0;
        m.face = f;
        m.show3D = true;
        const Pnt3 c = centre(f) + dir * (4 / dir.GetLength());
        m.ctrlPts[0] = c;
        for (int j = 1; j <= 8; ++j)
            m.ctrlPts[j] = c + Pnt3(4 * std::cos(j * M_PI / 4), 4 * std::sin(j * M_PI / 4), 0);
        return m;
    };
    for (auto [shownFace, seen] : {std::pair{front[30 % front.size()], true}, std::pair{back[0], false}}) {
        const int face = shownFace;  // a lambda captures a variable, not a binding
        const int n = changedBy([&] { piece.m_MarkPts.push_back(mark(face)); }, [&] { piece.m_MarkPts.clear(); });
        if (seen)
            EXPECT_GT(n, 10);
        else
            EXPECT_EQ(n, 0);
    }

    // A notch on three front faces, one short line lying in each: a hidden model face under any one
    // of them takes the whole notch away, the lines over shown faces too.
    qorb::CNotch3D notch;
    notch.markId = notch.groupId = 7;  // not the selected notch (-1)
    const int nf[3] = {front[10], front[12], front[14]};
    for (int k = 0; k < 3; ++k) {
        notch.faces[k] = nf[k];
        const qorb::ZFace& face = piece.GetF(nf[k]);
        qorb::C3DLine l;
        l.cpt[0] = centre(nf[k]);
        l.cpt[1] = (centre(nf[k]) + piece.GetV(face.p(0)).Co3d()) * 0.5;
        l.cf[0] = l.cf[1] = nf[k];
        notch.lines.push_back(l);
    }
    auto addNotch = [&] { piece.m_Notch3D.push_back(notch); };
    auto dropNotch = [&] { piece.m_Notch3D.clear(); };
    const int notchPixels = changedBy(addNotch, dropNotch);
    EXPECT_GT(notchPixels, 6);
    for (int k = 0; k < 3; ++k) {
        hideUnder(nf[k], true);
        EXPECT_EQ(changedBy(addNotch, dropNotch), 0) << "hidden under notch face " << k;
        hideUnder(nf[k], false);
    }
    // A hidden face away from the notch leaves it whole.
    const int far = *std::max_element(front.begin(), front.end(), [&](int a, int b) {
        return (centre(a) - centre(nf[0])).GetLength() < (centre(b) - centre(nf[0])).GetLength();
    });
    hideUnder(far, true);
    EXPECT_EQ(changedBy(addNotch, dropNotch), notchPixels);
    hideUnder(far, false);
}

// The pieces come from buffers built once per change: a frame where nothing changed builds nothing;
// what the buffers are made of changing without a stamp (normals, colours) or with one (positions) is
// drawn as a view building everything afresh draws it, never stale; a hidden piece keeps its buffers,
// a piece gone gives them up.
TEST_F(DemoBearPieces, PieceBuffersAreBuiltOncePerChangeAndNeverDrawStale) {
    CModelView& v = *w->view;
    qorb::ZModel& model = *v.GetModel();
    auto builds = [&] { return v.m_PieceBuffers.Of(Piece()).BuildCount(); };
    // The frame a view with no buffers at all draws.
    auto fresh = [&] {
        v.GetGL().BeginScene();
        v.m_PieceBuffers.Release();
        v.GetGL().EndScene();
        return Grab(v);
    };
    auto same = [](const Frame& a, const Frame& b) { return a.px == b.px; };
    for (int mode : {0, 1, 3}) {
        SCOPED_TRACE(mode);
        v.SetRenderMode(mode);
        const Frame first = fresh();
        const int built = builds();
        EXPECT_TRUE(same(Grab(v), first));
        EXPECT_EQ(builds(), built) << "nothing changed, nothing built";
        // A vertex moved and marked.
        qorb::ZVert& p = Piece().GetV(Piece().GetF(0).p(0));
        const qorb::Pnt3 was = p.Co3d();
        p.Co3d() = was + qorb::Pnt3(30, 30, 0);
        Piece().MarkGeometryChanged();
        const Frame moved = Grab(v);
        EXPECT_EQ(builds(), built + 1);
        EXPECT_FALSE(same(moved, first));
        EXPECT_TRUE(same(moved, fresh()));
        p.Co3d() = was;
        Piece().MarkGeometryChanged();
        // Normals turned (no stamp): the lift and the facing follow.
        for (qorb::ZVert& q : Piece().m_vertices) q.Normal() = q.Normal() * -1.0;
        for (int f = 0; f < Piece().GetFSize(); ++f) Piece().GetF(f).Normal() = Piece().GetF(f).Normal() * -1.0;
        const Frame turned = Grab(v);
        EXPECT_TRUE(same(turned, fresh()));
        for (qorb::ZVert& q : Piece().m_vertices) q.Normal() = q.Normal() * -1.0;
        for (int f = 0; f < Piece().GetFSize(); ++f) Piece().GetF(f).Normal() = Piece().GetF(f).Normal() * -1.0;
        EXPECT_TRUE(same(Grab(v), first));
    }
    // Deformation colours written in place are drawn as written.
    v.SetDialogHost(&CWyModelViewDialogs::Instance());
    v.ShowDeformation();
    const Frame coloured = Grab(v);
    for (qorb::ZVert& q : Piece().m_vertices) q.Color() = qorb::CfColor(1, 0, 1, 1);
    const Frame recoloured = Grab(v);
    EXPECT_FALSE(same(recoloured, coloured));
    EXPECT_TRUE(same(recoloured, fresh()));
    v.ShowDeformation();
    v.DestroyColorScaleDlg();
    // Hidden for a frame, the piece keeps its buffers; out of the model, they go after the next frame.
    Grab(v);
    const int built = builds();
    Piece().m_bShow = false;
    Grab(v);
    Piece().m_bShow = true;
    Grab(v);
    EXPECT_EQ(builds(), built);
    EXPECT_EQ(v.m_PieceBuffers.Size(), 2) << "the piece and the work patch";
    std::unique_ptr<CToyMesh> gone(model.GetUnwrappedMesh(0));
    model.GetUnwrappedMeshVarray()->erase(model.GetUnwrappedMeshVarray()->begin());
    Grab(v);
    EXPECT_EQ(v.m_PieceBuffers.Size(), 1);
}
