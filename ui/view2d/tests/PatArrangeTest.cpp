// Whole pieces arranged in the 2D view: the mirrored copy (held to shapely's reflection and to
// 2X - x item by item, a button-hole row keeping its spacing), the grain-direction turn, the texture
// dropped with shared textures counted, the matrix layout of ten squares, the new piece's place, and
// MirrorMesh's copies, shifts and undo through the real history.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "PatViewFrame.h"
#include "PatViewWindow.h"
#include "PieceRecords.h"
#include "PythonRows.h"
#include "model/ZModel.h"
#include "platform/ui/IdleFrame.h"
#include "qorb/Scene.h"

using view2dtest::Num;
using view2dtest::PatViewWindow;
using view2dtest::PythonRows;

namespace {

// A square piece as the new-piece command builds one: four sides, each a spline with its line.
qorb::CToyMesh* Square(double x0, double y0, double side) {
    auto* piece = new qorb::CToyMesh;
    piece->m_Type = 2;
    const qorb::Pnt3 c[4] = {{x0, y0 + side, 0}, {x0, y0, 0}, {x0 + side, y0, 0}, {x0 + side, y0 + side, 0}};
    for (int k = 0; k < 4; ++k) {
        qorb::CSpline s;
        s.ChangeMode(1);
        s.AddCtrlPt(c[k]);
        s.AddCtrlPt(c[(k + 1) % 4]);
        piece->AddOneSpl(s, false);
        qorb::CLineArray2D line;
        piece->ConvertSpl2Lines(s, line);
        piece->AddLines(line);
    }
    piece->SetUnwrappedFlag(true);
    return piece;
}

class PatArrange : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(view2dtest::SamplePath())) GTEST_SKIP() << "no sample design";
        ASSERT_TRUE(w.Open());
        w.view->ZoomAll();
    }
    qorb::ZModel& M() { return *w.Model(); }
    qorb::CToyMesh& Piece(int i) { return *M().GetUnwrappedMesh(i); }
    CPatEditEngine& E() { return w.view->GetEditEngine(); }
    // The design becomes the given squares (x, side) on y = 0, each with its pattern record, and the
    // trailing placeholder.
    void UseSquares(const std::vector<std::pair<double, double>>& squares) {
        auto model = std::make_unique<qorb::ZModel>();
        model->ClearUnwrappedMesh(false);
        for (const auto& [x, side] : squares) {
            qorb::CToyMesh* p = Square(x, 0, side);
            model->AddOneUnwrappedMesh(p);
            model->AddOneRefinedMesh(new qorb::CToyMesh);
            p->m_MeshId = model->GetNewMeshId();
            model->AddXPatternFromZMesh(p);
        }
        model->AddOneUnwrappedMesh(new qorb::CToyMesh);
        model->AddOneRefinedMesh(new qorb::CToyMesh);
        w.doc.State().AdoptModel(std::move(model));
        w.History().Reset(&w.doc);
    }
    qorb::Pnt4 Box(int i) { return Piece(i).ComputeBoundingBox2D(false, true); }
    PatViewWindow w;
};

TEST_F(PatArrange, TheMirroredCopyIsTheReflectionOfEveryItem) {
    qorb::CToyMesh& p = Piece(0);
    // Items the sample does not have: a tool-made button-hole row, a label, a 2D notch, a 2D grain line.
    qorb::_ButtonHole row;
    row.kind = 1;
    row.count = 4;
    row.position = p.GetCenterPt();
    row.step = qorb::Pnt3(3, 15, 0);
    row.angle = 30;
    row.holeLength = 20;
    p.m_ButtonHoles.push_back(row);
    qorb::C2DText label(CString("AB"), p.GetCenterPt(), LOGFONTA{}, p.m_MeshId, 5.0, 12.0, 2.0, 0xFF);
    p.m_Texts.push_back(label);
    qorb::C2DText turned = label;
    turned.SetAngle(M_PI / 6);
    p.m_Texts.push_back(turned);
    qorb::CNotch2D notch;
    notch.pts[0] = qorb::Pnt3(1, 2, 0), notch.pts[1] = qorb::Pnt3(3, 4, 0), notch.pts[2] = qorb::Pnt3(5, 6, 0);
    p.m_Notch2D.push_back(notch);
    qorb::C3DLine grain;
    grain.cpt[0] = qorb::Pnt3(-4, 1, 0), grain.cpt[1] = qorb::Pnt3(6, 2, 0);
    p.m_GLines2D.push_back(grain);
    p.m_GLine2DPts.clear();
    p.m_GLine2DPts.push_back(qorb::Pnt3(7, 8, 0));
    p.m_GLine2DPts.push_back(qorb::Pnt3(-2, 3, 0));
    p.m_FeaLinePts.pts2D.push_back(qorb::Pnt3(11, -5, 0));
    p.m_FeaLinePts.pts2D.push_back(qorb::Pnt3(14, 9, 0));
    p.m_FeaLinePts.has2D = true;
    p.SetTexIdx(0);
    p.SetTexFileName(qorb::String("cloth.bmp"));
    const double X = 123.25;
    qorb::CToyMesh m = E().MirrorMeshX(p, X, true);

    auto same = [](const qorb::Pnt3& a, const qorb::Pnt3& b, double X) {
        return std::fabs(a.x - (2 * X - b.x)) < 1e-9 && std::fabs(a.y - b.y) < 1e-12;
    };
    ASSERT_EQ(m.GetVSize(), p.GetVSize());
    for (int v = 0; v < p.GetVSize(); ++v) ASSERT_TRUE(same(m.GetV(v).Co2d(), p.GetV(v).Co2d(), X)) << v;
    for (int s = 0; s < p.GetSplineSize(); ++s)
        for (int k = 0; k < p.GetSpline(s).size(); ++k)
            ASSERT_TRUE(same(m.GetSpline(s).GetCtrlPt(k), p.GetSpline(s).GetCtrlPt(k), X));
    for (size_t n = 0; n < p.m_Notch3D.size(); ++n)
        for (int k = 0; k < 3; ++k) EXPECT_TRUE(same(m.m_Notch3D[n].pts2D[k], p.m_Notch3D[n].pts2D[k], X));
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(same(m.m_Notch2D.back().pts[k], notch.pts[k], X));
    EXPECT_TRUE(same(m.m_GLines2D.back().cpt[0], grain.cpt[0], X));
    EXPECT_TRUE(same(m.m_GLines2D.back().cpt[1], grain.cpt[1], X));
    ASSERT_EQ(m.m_GLine2DPts.size(), 2u);
    for (unsigned k = 0; k < 2; ++k) EXPECT_TRUE(same(m.m_GLine2DPts[k], p.m_GLine2DPts[k], X)) << k;
    ASSERT_EQ(m.m_FeaLinePts.pts2D.size(), p.m_FeaLinePts.pts2D.size());
    for (unsigned k = 0; k < p.m_FeaLinePts.pts2D.size(); ++k)
        EXPECT_TRUE(same(m.m_FeaLinePts.pts2D[k], p.m_FeaLinePts.pts2D[k], X)) << k;
    // The row keeps its spacing and its holes point the mirrored way.
    const qorb::_ButtonHole& mr = m.m_ButtonHoles.back();
    EXPECT_NEAR(mr.step.x, -3, 1e-12);
    EXPECT_NEAR(mr.step.y, 15, 1e-12);
    EXPECT_NEAR(mr.angle, 150, 1e-5);
    EXPECT_TRUE(same(mr.position, row.position, X));
    qorb::Pnt3 a[6], b[6];
    row.FirstHolePoints(a);
    mr.FirstHolePoints(b);
    for (int k = 0; k < 6; ++k) EXPECT_TRUE(std::fabs(b[k].x - (2 * X - a[k].x)) < 1e-4 && std::fabs(b[k].y - a[k].y) < 1e-4) << k;
    // The label's box is the reflection of the box: it reads the same way; a turned label's base line
    // runs the mirrored way from the mirror of its end.
    ASSERT_EQ(m.m_Texts.size(), p.m_Texts.size());
    const qorb::C2DText &flat = m.m_Texts[m.m_Texts.size() - 2], &mirrored = m.m_Texts.back();
    EXPECT_NEAR(flat.GetPos().x, 2 * X - label.GetPos().x - 12.0 * 2.0, 1e-9);
    EXPECT_TRUE(same(mirrored.GetPos(), turned.BaseLineEnd(), X));
    EXPECT_TRUE(same(mirrored.BaseLineEnd(), turned.GetPos(), X));
    EXPECT_NEAR(mirrored.GetAngle(), -M_PI / 6, 1e-12);
    EXPECT_EQ(m.GetTexIdx(), -1);
    EXPECT_TRUE(m.GetTexFileName().empty());
    EXPECT_EQ(E().MirrorMeshX(p, X, false).GetTexIdx(), 0);
    // The 2D faces turn over, and the arrows are rebuilt on the mirrored faces.
    for (int f = 0; f < p.GetFSize(); f += 17) EXPECT_EQ(m.GetF(f).NormIn2D(), -p.Compute2DFaceNormal(f));
    ASSERT_FALSE(p.m_Arrows.empty());
    // The shaft: the barbs of a rebuilt head come in the other order.
    for (size_t k = 0; k < 2 && k < p.m_Arrows[0].seg2D.size(); ++k)
        EXPECT_TRUE(std::fabs(m.m_Arrows[0].seg2D[k].x - (2 * X - p.m_Arrows[0].seg2D[k].x)) < 1e-6);

    // Every outline line against GEOS's reflection of it.
    if (!view2dtest::HavePythonModules("shapely")) GTEST_SKIP() << "no python3-shapely";
    std::string py = "from shapely.geometry import LineString\nfrom shapely import affinity\n";
    for (int l = 0; l < p.GetLineSize(); ++l) {
        py += "L = LineString([";
        for (const qorb::Pnt4& s : p.GetLine(l).segments) py += "(" + Num(s.x) + "," + Num(s.y) + "),(" + Num(s.z) + "," + Num(s.w) + "),";
        py += "])\nprint(' '.join(repr(c) for xy in affinity.scale(L, xfact=-1, yfact=1, origin=(" + Num(X) +
              ", 0)).coords for c in xy))\n";
    }
    const auto rows = PythonRows(py);
    ASSERT_EQ(int(rows.size()), p.GetLineSize());
    for (int l = 0; l < p.GetLineSize(); ++l) {
        const auto& segs = m.GetLine(l).segments;
        ASSERT_EQ(rows[l].size(), segs.size() * 4);
        for (size_t s = 0; s < segs.size(); ++s) {
            EXPECT_NEAR(segs[s].x, rows[l][4 * s], 1e-9);
            EXPECT_NEAR(segs[s].y, rows[l][4 * s + 1], 1e-9);
            EXPECT_NEAR(segs[s].z, rows[l][4 * s + 2], 1e-9);
            EXPECT_NEAR(segs[s].w, rows[l][4 * s + 3], 1e-9);
        }
    }
}

TEST_F(PatArrange, GrainDirectionTurnsThePieceAndDropsItsTexture) {
    for (const bool down : {false, true}) {
        SCOPED_TRACE(down);
        ASSERT_TRUE(w.Open());
        w.doc.State().m_GrainDown = down;
        qorb::CToyMesh& p = Piece(0);
        ASSERT_FALSE(p.m_Arrows.empty());
        const unsigned t = w.doc.GetScene().CreateTexture();
        p.SetTexIdx(int(t));
        p.SetTexFileName(qorb::String("cloth.bmp"));
        // The refined 3D mesh turns with the piece, by the same angle about the piece's new centre.
        qorb::CToyMesh* refined = M().GetRefined3DMesh(0);
        ASSERT_NE(refined, nullptr);
        ASSERT_GT(refined->GetVSize(), 0);
        std::vector<qorb::Pnt3> refinedBefore;
        for (int v = 0; v < refined->GetVSize(); ++v) refinedBefore.push_back(refined->GetV(v).Co2d());
        const qorb::Pnt3 v0 = p.GetV(0).Co2d(), v1 = p.GetV(p.GetVSize() / 2).Co2d();
        ASSERT_TRUE(E().AdjustMeshDir(0));
        const qorb::Pnt3 w0 = p.GetV(0).Co2d(), w1 = p.GetV(p.GetVSize() / 2).Co2d();
        const double turn = std::atan2(w1.y - w0.y, w1.x - w0.x) - std::atan2(v1.y - v0.y, v1.x - v0.x);
        const qorb::Pnt3 centre = p.GetCenterUsingBoundPts();
        for (int v = 0; v < refined->GetVSize(); v += 7) {
            const qorb::Pnt3& r = refinedBefore[unsigned(v)];
            const double x = centre.x + std::cos(turn) * (r.x - centre.x) - std::sin(turn) * (r.y - centre.y);
            const double y = centre.y + std::sin(turn) * (r.x - centre.x) + std::cos(turn) * (r.y - centre.y);
            ASSERT_NEAR(refined->GetV(v).Co2d().x, x, 1e-6) << v;
            ASSERT_NEAR(refined->GetV(v).Co2d().y, y, 1e-6) << v;
        }
        const qorb::CGline& g = p.m_Arrows[0];
        auto at = [&](int end) {
            const qorb::ZFace& f = p.GetF(g.endFaces[end]);
            const qorb::Pnt3& w3 = g.endBary[end];
            return p.GetV(f.GetIndex(0)).Co2d() * w3.x + p.GetV(f.GetIndex(1)).Co2d() * w3.y + p.GetV(f.GetIndex(2)).Co2d() * w3.z;
        };
        const qorb::Pnt3 d = at(1) - at(0);
        EXPECT_NEAR(d.y / d.GetLength(), 0, 1e-9);
        EXPECT_GT(down ? -d.x : d.x, 0);
        EXPECT_EQ(p.GetTexIdx(), -1);
        EXPECT_TRUE(p.GetTexFileName().empty());
    }
    // An arrow end on no face leaves the piece as it is, texture included.
    qorb::CToyMesh& p = Piece(1);
    ASSERT_FALSE(p.m_Arrows.empty());
    p.m_Arrows[0].endFaces[1] = -1;
    p.SetTexIdx(0);
    const qorb::Pnt3 before = p.GetV(0).Co2d();
    EXPECT_FALSE(E().AdjustMeshDir(1));
    EXPECT_EQ(p.GetV(0).Co2d().x, before.x);
    EXPECT_EQ(p.GetTexIdx(), 0);
    p.m_Arrows[0].endFaces[1] = p.GetFSize();
    EXPECT_FALSE(E().AdjustMeshDir(1));
    EXPECT_FALSE(E().AdjustMeshDir(-1));
    EXPECT_FALSE(E().AdjustMeshDir(M().GetUnwrappedMeshSize()));
}

TEST_F(PatArrange, RemovingATextureRenumbersTheLaterOnesAndKeepsASharedOne) {
    UseSquares({{0, 10}, {20, 10}, {40, 10}, {60, 10}, {80, 10}});
    qorb::C3DScene& scene = w.doc.GetScene();
    const unsigned base = scene.GetTextureCount();
    for (int i = 0; i < 5; ++i) {
        scene.CreateTexture();
        Piece(i).SetTexIdx(int(base) + i);
        Piece(i).SetTexFileName(qorb::String("t.bmp"));
    }
    E().RemoveMeshTexture(2);
    EXPECT_EQ(scene.GetTextureCount(), base + 4);
    const int expected[5] = {0, 1, -1, 2, 3};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Piece(i).GetTexIdx(), expected[i] < 0 ? -1 : int(base) + expected[i]) << i;
    // Piece 1's texture copied onto piece 4: dropping it from piece 4 leaves it in the scene.
    Piece(4).SetTexIdx(int(base) + 1);
    E().RemoveMeshTexture(4);
    EXPECT_EQ(scene.GetTextureCount(), base + 4);
    EXPECT_EQ(Piece(1).GetTexIdx(), int(base) + 1);
    EXPECT_EQ(Piece(4).GetTexIdx(), -1);
    E().RemoveMeshTexture(4);  // none left: nothing happens
    EXPECT_EQ(scene.GetTextureCount(), base + 4);
}

TEST_F(PatArrange, TenSquaresLieInRowsOfThree) {
    std::vector<std::pair<double, double>> squares;
    for (int i = 0; i < 10; ++i) squares.push_back({37.0 * i - 55, 10});
    UseSquares(squares);
    M().AddSelUnwrappedMeshIdx(3);
    M().SetSelUnwrappedMeshIdx(3);
    w.view->CreateMatrixLayout();
    for (int i = 0; i < 10; ++i) {
        const qorb::Pnt4 b = Box(i);
        SCOPED_TRACE(i);
        EXPECT_NEAR(b.x, 20.0 * (i % 3), 1e-4);
        EXPECT_NEAR(b.w, -20.0 * (i / 3), 1e-4);
        EXPECT_TRUE(Piece(i).m_bVisible);
    }
    EXPECT_EQ(M().GetSelUnwrappedMeshIdx(), -1);
    EXPECT_TRUE(M().GetSelUnwrappedMeshIdxArr().empty());
    EXPECT_EQ(w.doc.State().m_EditPieces.size(), 10u);

    // Only the placeholder, or pieces without height: nothing moves.
    UseSquares({});
    w.view->CreateMatrixLayout();
    EXPECT_EQ(M().GetUnwrappedMeshSize(), 1);
    UseSquares({{5, 10}});
    for (qorb::CSpline& s : Piece(0).GetSplineVarray())
        for (qorb::Pnt3& p : s.GetCtrlPointArr()) p.y = 3;
    for (qorb::CLineArray2D& l : Piece(0).GetLineArr())
        for (qorb::Pnt4& s : l.segments) s.y = s.w = 3;
    w.view->CreateMatrixLayout();
    EXPECT_EQ(Box(0).x, 5);
    EXPECT_EQ(Box(0).y, 3);
}

TEST_F(PatArrange, ANewPieceZeroGoesTenRightOfTheOriginCentredOnIt) {
    M().SetSelUnwrappedMeshIdx(0);
    w.view->SetUnwrappedMeshRightPosition(0);
    const CRect b = M().GetUnwrappedMeshBoxRect(0);
    EXPECT_LE(std::abs(b.left - 10), 1);  // the integer boxes round the edge
    EXPECT_LE(std::abs(b.top + b.bottom), 1);  // the box's middle on y = 0, to its integer rounding
}

TEST_F(PatArrange, MirroringMakesRoomAndOneUndoPutsEveryPieceBack) {
    // Pieces 0 (0..100) and 2 (300..340) are mirrored; 1 (120..220) and 3 (400..410) lie to their right.
    UseSquares({{0, 100}, {120, 100}, {300, 40}, {400, 10}});
    std::vector<qorb::Pnt4> before;
    for (int i = 0; i < 4; ++i) before.push_back(Box(i));
    M().AddSelUnwrappedMeshIdx(0);
    M().SetSelUnwrappedMeshIdx(0);
    const int depth = w.History().GetUndoDepth();
    w.view->MirrorMesh();
    ASSERT_EQ(M().GetUnwrappedMeshSize(), 6);
    EXPECT_NEAR(Box(4).x, 150, 1e-9);
    EXPECT_NEAR(Box(4).z, 250, 1e-9);
    EXPECT_NEAR(Box(1).x, 270, 1e-9);
    EXPECT_NEAR(Box(0).x, 0, 1e-9);
    EXPECT_NE(Piece(4).m_MeshId, Piece(0).m_MeshId);
    EXPECT_NE(M().GetPatternFromMeshID(Piece(4).m_MeshId), nullptr);
    EXPECT_EQ(M().GetSelUnwrappedMeshIdxArr().size(), 2u);  // the copy joins its original
    EXPECT_EQ(w.History().GetUndoDepth(), depth + 1);
    EXPECT_TRUE(w.StagingEmpty());
    const qorb::cvector<int> codes = w.History().GetStepCodes(w.History().GetCurrentStep());
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(codes[0], 41);
    EXPECT_EQ(codes[1], 34);
    ASSERT_TRUE(w.History().Undo());
    ASSERT_EQ(M().GetUnwrappedMeshSize(), 5);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(Box(i).x, before[i].x, 1e-9) << i;

    // Two pieces of different widths at once: each moved piece goes back by its own shift.
    M().ClearSelUnwrappedMeshIdxArr();
    M().AddSelUnwrappedMeshIdx(0);
    M().AddSelUnwrappedMeshIdx(2);
    M().SetSelUnwrappedMeshIdx(2);
    const std::map<int, std::string> records = view2dtest::Records(M());
    w.view->MirrorMesh();
    const std::map<int, std::string> mirrored = view2dtest::Records(M());
    ASSERT_EQ(M().GetUnwrappedMeshSize(), 7);
    // Piece 3 made room twice: 150 for piece 0 and then 90 for piece 2 (itself moved to 450..490).
    EXPECT_NEAR(Box(2).x, 450, 1e-9);
    EXPECT_NEAR(Box(3).x, 400 + 150 + 90, 1e-9);
    EXPECT_NEAR(Box(5).x, 450 + 40 + 50, 1e-9);
    ASSERT_TRUE(w.History().Undo());
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(Box(i).x, before[i].x, 1e-9) << i;
    EXPECT_EQ(view2dtest::Records(M()), records) << "every piece as the writer wrote it before";
    ASSERT_TRUE(w.History().Redo());
    EXPECT_NEAR(Box(3).x, 640, 1e-9);
    EXPECT_EQ(view2dtest::Records(M()), mirrored);

    // A piece whose left edge is the mirrored piece's own stays; only those further right make room.
    UseSquares({{0, 100}, {0, 50}, {30, 20}});
    M().AddSelUnwrappedMeshIdx(0);
    M().SetSelUnwrappedMeshIdx(0);
    w.view->MirrorMesh();
    ASSERT_EQ(M().GetUnwrappedMeshSize(), 5);
    EXPECT_NEAR(Box(1).x, 0, 1e-9);
    EXPECT_NEAR(Box(2).x, 30 + 150, 1e-9);
    EXPECT_NEAR(Box(3).x, 150, 1e-9);

    // Nothing to the right: the step is the added piece alone.
    UseSquares({{0, 100}});
    M().AddSelUnwrappedMeshIdx(0);
    M().SetSelUnwrappedMeshIdx(0);
    w.view->MirrorMesh();
    ASSERT_EQ(M().GetUnwrappedMeshSize(), 3);
    const qorb::cvector<int> alone = w.History().GetStepCodes(w.History().GetCurrentStep());
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_EQ(alone[0], 41);
    ASSERT_TRUE(w.History().Undo());
    EXPECT_EQ(M().GetUnwrappedMeshSize(), 2);
    // Without a selection nothing happens.
    M().ClearSelUnwrappedMeshIdxArr();
    w.view->MirrorMesh();
    EXPECT_EQ(M().GetUnwrappedMeshSize(), 2);
}

}  // namespace

namespace {

TEST_F(PatArrange, APickedNotchIsMirroredOnItsOwnPieceWithItsDepthAndFlag) {
    UseSquares({{0, 100}});
    for (qorb::CSpline& s : Piece(0).GetSplineVarray()) s.SetSplineGenerateMd(2);  // seam-allowance sides
    w.doc.State().m_EditPieces.push_back(Piece(0).m_MeshId);
    M().AddSelUnwrappedMeshIdx(0);
    M().SetSelUnwrappedMeshIdx(0);
    w.view->ZoomAll();
    w.view->Render();
    // A V notch of depth 7 and flag 0 on the left side, at y = 30.
    w.view->seamNotchDepth = 7;
    w.view->seamNotchFlag = 0;
    const qorb::Pnt3 s = view2dtest::WindowOf(*w.view, qorb::Pnt3(0, 30, 0));
    ASSERT_TRUE(w.view->Draw2DNotchOnLBDown(CPoint(int(std::lround(s.x)), int(std::lround(s.y)))));
    ASSERT_EQ(Piece(0).m_Notch2D.size(), 1u);
    w.view->seamNotchDepth = 3;
    w.view->seamNotchFlag = 1;
    w.view->sel2DNotch = 0;
    const int depth = w.History().GetUndoDepth();
    w.view->MirrorMesh();
    ASSERT_EQ(Piece(0).m_Notch2D.size(), 2u);
    EXPECT_EQ(M().GetUnwrappedMeshSize(), 2);  // no copy of the piece
    const qorb::CNotch2D& a = Piece(0).m_Notch2D[0];
    const qorb::CNotch2D& b = Piece(0).m_Notch2D[1];
    const qorb::Pnt3 pa = (a.pts[1] + a.pts[2]) * 0.5, pb = (b.pts[1] + b.pts[2]) * 0.5;
    EXPECT_NEAR(pb.x, 100 - pa.x, 1.0);
    EXPECT_NEAR(pb.y, pa.y, 1.0);
    EXPECT_EQ(b.shape, 0);
    EXPECT_DOUBLE_EQ(b.length, 7);
    EXPECT_EQ(b.secondId, 0);
    EXPECT_DOUBLE_EQ(w.view->seamNotchDepth, 3);
    EXPECT_EQ(w.view->seamNotchFlag, 1);
    EXPECT_EQ(w.History().GetUndoDepth(), depth + 1);
    ASSERT_TRUE(w.History().Undo());
    EXPECT_EQ(Piece(0).m_Notch2D.size(), 1u);
}

TEST_F(PatArrange, TheSymmetryAndSheetBoxesAreDrawnOnlyWhileShown) {
    for (int i = 0; i + 1 < M().GetUnwrappedMeshSize(); ++i) w.doc.State().m_EditPieces.push_back(Piece(i).m_MeshId);
    w.view->ZoomAll();
    // A box in an empty corner of the view, in model units.
    const qorb::Pnt3 a = [&] {
        w.view->GetGL().BeginScene();
        w.view->SetProjection();
        qorb::Pnt3 p = w.view->GetGL().Conv2Dto3D(420, 440, qorb::Pnt3());
        w.view->GetGL().EndScene();
        return p;
    }();
    const qorb::Pnt3 b = a + qorb::Pnt3(1, 1, 0) * (2 * w.view->GetViewSize() / 500.0 * 30);
    auto dark = [&](const view2dtest::Frame& f) {
        const qorb::Pnt3 l = view2dtest::WindowOf(*w.view, qorb::Pnt3(a.x, (a.y + b.y) / 2, 0));
        int n = 0;
        for (int dx = -1; dx <= 1; ++dx) n += (f.At(int(std::lround(l.x)) + dx, int(std::lround(l.y))) & 0xFF0000) < 0x800000;
        return n > 0;
    };
    w.view->sheetBox[0] = a.x, w.view->sheetBox[1] = a.y, w.view->sheetBox[2] = b.x, w.view->sheetBox[3] = b.y;
    w.view->symBox[0] = a.x, w.view->symBox[1] = a.y, w.view->symBox[3] = b.x, w.view->symBox[4] = b.y;
    EXPECT_FALSE(dark(view2dtest::RenderAndRead(*w.view)));
    // Pixel rows of a dashed line: take the middle of the left side several pixels tall.
    w.view->showSheetBox = true;
    int shown = 0;
    for (int k = 0; k < 16; ++k) {
        w.view->sheetBox[1] = a.y + k * 0.25 * (b.y - a.y) / 16;
        shown += dark(view2dtest::RenderAndRead(*w.view, k == 0 ? "sheet_box" : nullptr));
    }
    EXPECT_GT(shown, 0);
    w.view->showSheetBox = false;
    w.view->showSymBox = true;
    shown = 0;
    for (int k = 0; k < 16; ++k) {
        w.view->symBox[1] = a.y + k * 0.25 * (b.y - a.y) / 16;
        shown += dark(view2dtest::RenderAndRead(*w.view));
    }
    EXPECT_GT(shown, 0);
}

}  // namespace

namespace {

TEST_F(PatArrange, AMirroredCopyKeepsItsPiecesTexture) {
    qorb::CToyMesh& p = Piece(0);
    const unsigned t = w.doc.GetScene().CreateTexture();
    p.SetTexIdx(int(t));
    p.SetTexFileName(qorb::String("cloth.bmp"));
    p.CalculateVertST(100);
    p.m_TexAngle = 0.5;
    M().AddSelUnwrappedMeshIdx(0);
    M().SetSelUnwrappedMeshIdx(0);
    const int copy = M().GetUnwrappedMeshSize() - 1;
    w.view->MirrorMesh();
    qorb::CToyMesh& c = Piece(copy);
    EXPECT_EQ(c.GetTexIdx(), int(t));
    EXPECT_EQ(std::string(c.GetTexFileName().c_str()), "cloth.bmp");
    EXPECT_DOUBLE_EQ(c.m_TexAngle, 0.5);
    EXPECT_NE(c.m_MeshId, p.m_MeshId);
    EXPECT_EQ(w.doc.TextureUsers(int(t)), 2);
}

}  // namespace

namespace {

// The dark pixels of a window rectangle, as rows of 0 and 1.
std::vector<std::vector<int>> DarkMask(const view2dtest::Frame& f, int x0, int y0, int x1, int y1) {
    std::vector<std::vector<int>> m;
    for (int y = std::max(0, y0); y < std::min(f.h, y1); ++y) {
        std::vector<int> row;
        for (int x = std::max(0, x0); x < std::min(f.w, x1); ++x) {
            const std::uint32_t px = f.At(x, y);
            row.push_back((px >> 16) < 0x50 && (px >> 8 & 0xFF) < 0x50 && (px & 0xFF) < 0x50);
        }
        m.push_back(row);
    }
    return m;
}

// The mask cut to its dark pixels' box.
std::vector<std::vector<int>> Trim(const std::vector<std::vector<int>>& m) {
    int r0 = 1 << 30, r1 = -1, c0 = 1 << 30, c1 = -1;
    for (int r = 0; r < int(m.size()); ++r)
        for (int c = 0; c < int(m[r].size()); ++c)
            if (m[r][c]) r0 = std::min(r0, r), r1 = std::max(r1, r), c0 = std::min(c0, c), c1 = std::max(c1, c);
    std::vector<std::vector<int>> out;
    for (int r = r0; r <= r1; ++r) out.emplace_back(m[r].begin() + c0, m[r].begin() + c1 + 1);
    return out;
}

TEST_F(PatArrange, AMirroredLabelReadsTheSameWay) {
    for (int i = 0; i + 1 < M().GetUnwrappedMeshSize(); ++i) w.doc.State().m_EditPieces.push_back(Piece(i).m_MeshId);
    ASSERT_FALSE(Piece(0).m_Texts.empty());
    M().AddSelUnwrappedMeshIdx(0);
    M().SetSelUnwrappedMeshIdx(0);
    const int copy = M().GetUnwrappedMeshSize() - 1;
    w.view->Render();  // the label as shown gives its drawn width
    platform::ui::DrawPendingFrames();
    w.view->MirrorMesh();
    w.doc.State().m_EditPieces.push_back(Piece(copy).m_MeshId);
    M().ClearSelUnwrappedMeshIdxArr();
    M().SetSelUnwrappedMeshIdx(-1);
    w.view->ZoomAll();
    const view2dtest::Frame f = view2dtest::RenderAndRead(*w.view, "mirrored_label");
    // The band of each piece's box from a fifth to a half of its height holds its label (at three
    // tenths, with its red arrow, which is not dark) and none of its outline.
    auto label = [&](int i) {
        const qorb::Pnt4 b = Piece(i).ComputeBoundingBox2D(true, false);
        const qorb::Pnt3 lo = view2dtest::WindowOf(*w.view, qorb::Pnt3(b.x + 0.15 * (b.z - b.x), b.y + 0.2 * (b.w - b.y), 0));
        const qorb::Pnt3 hi = view2dtest::WindowOf(*w.view, qorb::Pnt3(b.z - 0.15 * (b.z - b.x), b.y + 0.5 * (b.w - b.y), 0));
        return Trim(DarkMask(f, int(lo.x), int(hi.y), int(hi.x), int(lo.y)));
    };
    const auto a = label(0), b = label(copy);
    ASSERT_GT(a.size(), 3u);
    // Drawn at another place, the copy's small glyphs may round to a row or a column more or less.
    ASSERT_LE(std::abs(int(a.size()) - int(b.size())), 2);
    ASSERT_LE(std::abs(int(a[0].size()) - int(b[0].size())), 2);
    const int rows = int(std::max(a.size(), b.size())), cols = int(std::max(a[0].size(), b[0].size()));
    auto at = [](const std::vector<std::vector<int>>& m, int r, int c) {
        return r >= 0 && c >= 0 && r < int(m.size()) && c < int(m[0].size()) ? m[r][c] : 0;
    };
    // Agreement with the copy as it is and with the copy turned over, each at its best shift of up to
    // a pixel.
    int same = 0, flipped = 0;
    const int total = rows * cols;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            int s = 0, f = 0;
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < cols; ++c) {
                    s += at(a, r, c) == at(b, r + dy, c + dx);
                    f += at(a, r, c) == at(b, r + dy, int(b[0].size()) - 1 - c + dx);
                }
            same = std::max(same, s);
            flipped = std::max(flipped, f);
        }
    // Pixel rounding and the arrow across the original's label cost a few pixels.
    EXPECT_GT(same, total * 85 / 100) << flipped;
    EXPECT_GT(same - flipped, total / 20) << flipped;
}

}  // namespace
