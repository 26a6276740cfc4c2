// The 2D engine's piece and face picks on the sample design, in a real offscreen view: a click inside
// each piece picks it, between pieces nothing; the cull gives the answers of a pass over every face;
// pieces edited between picks are seen; the face pick holds the point (CGAL's exact triangle test); the
// current piece and texts come first; frozen, hidden and hidden-layer pieces never answer; the outline
// fallback takes the allowance band; the pass over every face leaves nothing in the driver.
#include <gtest/gtest.h>

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <vector>

#include <malloc.h>

#include "PatViewFrame.h"
#include "PatViewWindow.h"
#include "model/ZModel.h"
#include "testsupport/Sanitizer.h"
#ifdef CORVANE_ADDRESS_SANITIZER
#include <sanitizer/allocator_interface.h>
#endif

using view2dtest::PatViewWindow;
using view2dtest::WindowOf;

namespace {

using Exact = CGAL::Exact_predicates_exact_constructions_kernel;

class PatPick : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(view2dtest::SamplePath())) GTEST_SKIP() << "no sample design";
        ASSERT_TRUE(w.Open());
        w.view->ZoomAll();
    }
    CPatEditEngine& E() { return w.view->GetEditEngine(); }
    qorb::ZModel& M() { return *w.Model(); }
    qorb::CToyMesh& Piece(int i) { return *M().GetUnwrappedMesh(i); }
    CPoint At(double x, double y) {
        const qorb::Pnt3 s = WindowOf(*w.view, qorb::Pnt3(x, y, 0));
        return CPoint(int(std::floor(s.x)), int(std::floor(s.y)));
    }
    // The centroid of a face of piece i, well inside its fill.
    qorb::Pnt3 Centroid(int i, int face) {
        const qorb::CToyMesh& p = Piece(i);
        qorb::Pnt3 c(0, 0, 0);
        for (int k = 0; k < 3; ++k) c = c + p.GetV(p.GetF(face).GetIndex(k)).Co2d() * (1.0 / 3);
        return c;
    }
    qorb::Pnt3 ModelOf(CPoint p) {
        w.view->GetGL().BeginScene();
        w.view->SetProjection();
        qorb::Pnt3 m = w.view->GetGL().Conv2Dto3D(p.x, p.y, qorb::Pnt3());
        w.view->GetGL().EndScene();
        return m;
    }
    PatViewWindow w;
};

TEST_F(PatPick, AClickInsideEachPiecePicksItAndBetweenPiecesNothing) {
    const int n = M().GetUnwrappedMeshSize() - 1;
    for (int i = 0; i < n; ++i) {
        // The face nearest the piece's middle.
        const qorb::CToyMesh& p = Piece(i);
        const qorb::Pnt4 b = p.ComputeBoundingBox2D(true, false);
        int best = 0;
        double bestD = 1e300;
        for (int f = 0; f < p.GetFSize(); ++f) {
            const qorb::Pnt3 c = Centroid(i, f);
            const double d = std::hypot(c.x - (b.x + b.z) / 2, c.y - (b.y + b.w) / 2);
            if (d < bestD) bestD = d, best = f;
        }
        const qorb::Pnt3 c = Centroid(i, best);
        EXPECT_EQ(E().PickPiece(At(c.x, c.y), false), i);
        EXPECT_EQ(E().PickPiece(At(c.x, c.y), true), i);
    }
    // Points more than 15 units from every piece's lines (the allowance lies outside the
    // triangles), across the whole view: nothing.
    int gaps = 0;
    for (int y = 5; y < 500; y += 10)
        for (int x = 5; x < 500; x += 10) {
            const qorb::Pnt3 m = ModelOf(CPoint(x, y));
            bool clear = true;
            for (int i = 0; i < n && clear; ++i) {
                const qorb::Pnt4 b = Piece(i).ComputeBoundingBox2D(true, true);
                clear = m.x < b.x - 15 || m.x > b.z + 15 || m.y < b.y - 15 || m.y > b.w + 15;
            }
            if (!clear) continue;
            ++gaps;
            EXPECT_EQ(E().PickPiece(CPoint(x, y), true), -1) << x << " " << y;
        }
    EXPECT_GT(gaps, 200);
}

TEST_F(PatPick, TheCullGivesTheAnswersOfAPassOverEveryFace) {
    qorb::CToyMesh& piece = Piece(2);
    int picked = 0;
    for (int y = 2; y < 500; y += 20)
        for (int x = 2; x < 500; x += 20) {
            const CPoint p(x, y);
            E().m_bPickCull = true;
            const int a = E().PickPiece(p, true), fa = E().PickPieceFace(p, &piece);
            E().m_bPickCull = false;
            const int b = E().PickPiece(p, true), fb = E().PickPieceFace(p, &piece);
            ASSERT_EQ(a, b) << x << " " << y;
            ASSERT_EQ(fa, fb) << x << " " << y;
            picked += a != -1;
        }
    E().m_bPickCull = true;
    EXPECT_GT(picked, 50);
    // Boxes and grids (faces and lines) are built once per piece, not per pick.
    EXPECT_LE(E().GetPickIndex().BuildCount(), 2 * M().GetUnwrappedMeshSize());
}

// The live heap: what the address sanitizer's allocator or the C library's holds for the program.
std::size_t LiveHeapBytes() {
#ifdef CORVANE_ADDRESS_SANITIZER
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

// The pass over every face (and every line) leaves nothing behind in the GL driver: picks repeated
// on the sample's pieces hold the heap where it was.
TEST_F(PatPick, ThePassOverEveryFaceKeepsNoMemory) {
    int faces = 0;
    for (int i = 0; i + 1 < M().GetUnwrappedMeshSize(); ++i) faces += Piece(i).GetFSize();
    ASSERT_GT(faces, 1000);
    E().m_bPickCull = false;
    const CPoint between(2, 2);
    auto picks = [&] {
        for (int k = 0; k < 20; ++k) {
            E().PickPiece(between, true);
            E().PickPieceFace(between, &Piece(0));
        }
    };
    picks();  // the driver's own buffers, once
    const std::size_t before = LiveHeapBytes();
    picks();
    const std::size_t after = LiveHeapBytes();
    E().m_bPickCull = true;
    EXPECT_LT(after, before + (std::size_t(1) << 20)) << faces << " faces drawn in each of 40 passes";
}

// Pieces moved between picks (by the engine, by a drag and by undoing it through the history) are
// picked where they now lie: the grids built before the edits do not answer for them.
TEST_F(PatPick, EditsBetweenPicksKeepTheCullsAnswersThoseOfTheFullPass) {
    auto sameAsFullPass = [&](const char* after) {
        int picked = 0;
        for (int y = 5; y < 500; y += 30)
            for (int x = 5; x < 500; x += 30) {
                const CPoint p(x, y);
                E().m_bPickCull = true;
                const int a = E().PickPiece(p, true), fa = E().PickPieceFace(p, &Piece(1));
                E().m_bPickCull = false;
                const int b = E().PickPiece(p, true), fb = E().PickPieceFace(p, &Piece(1));
                E().m_bPickCull = true;
                EXPECT_EQ(a, b) << after << " " << x << " " << y;
                EXPECT_EQ(fa, fb) << after << " " << x << " " << y;
                picked += a == 1;
            }
        return picked;
    };
    const qorb::Pnt3 c = Centroid(1, 0);
    ASSERT_EQ(E().PickPiece(At(c.x, c.y), false), 1);
    ASSERT_GT(sameAsFullPass("before"), 0);
    M().SetSelUnwrappedMeshIdx(1);
    E().TransCurMesh(qorb::Pnt3(40, -25, 0));
    EXPECT_NE(E().PickPiece(At(c.x, c.y), false), 1);
    EXPECT_EQ(E().PickPiece(At(c.x + 40, c.y - 25), false), 1);
    sameAsFullPass("moved");
    Piece(1).Rotate(0.6, Centroid(1, 3));
    sameAsFullPass("turned");
    // A drag of the select tool, then its undo.
    w.view->toolMode = 0;
    const qorb::Pnt3 d = Centroid(1, 0);
    const CPoint from = At(d.x, d.y);
    ASSERT_EQ(E().PickPiece(from, false), 1);
    const int depth = w.History().GetUndoDepth();
    const QPoint q(from.x, from.y), to = q + QPoint(-30, 20);
    w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, q, Qt::LeftButton);
    w.Mouse(QEvent::MouseMove, Qt::NoButton, q + QPoint(-10, 5), Qt::LeftButton);
    w.Mouse(QEvent::MouseMove, Qt::NoButton, to, Qt::LeftButton);
    w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, to, Qt::NoButton);
    ASSERT_EQ(w.History().GetUndoDepth(), depth + 1);
    EXPECT_NE(Centroid(1, 0).x, d.x);
    sameAsFullPass("dragged");
    w.view->UnDo();
    EXPECT_NEAR(Centroid(1, 0).x, d.x, 1e-9);
    EXPECT_EQ(E().PickPiece(from, false), 1);
    sameAsFullPass("undone");
}

TEST_F(PatPick, TheFacePickHoldsThePoint) {
    qorb::CToyMesh& piece = Piece(2);
    const double perPixel = 2 * w.view->GetViewSize() / 500;
    int hits = 0, misses = 0;
    const qorb::Pnt4 box = piece.ComputeBoundingBox2D(true, false);
    for (int y = 0; y < 500; y += 6)
        for (int x = 0; x < 500; x += 6) {
            const CPoint p(x, y);
            const qorb::Pnt3 m = ModelOf(p);
            if (m.x < box.x - 10 || m.x > box.z + 10 || m.y < box.y - 10 || m.y > box.w + 10) continue;
            const Exact::Point_2 q(m.x, m.y);
            const int f = E().PickPieceFace(p, &piece);
            // Which faces hold the point, and which hold it with a pixel to spare on every side.
            int holding = -1, clearly = -1;
            for (int g = 0; g < piece.GetFSize(); ++g) {
                const qorb::ZFace& face = piece.GetF(g);
                Exact::Point_2 c[3];
                for (int k = 0; k < 3; ++k) {
                    const qorb::Pnt3& v = piece.GetV(face.GetIndex(k)).Co2d();
                    c[k] = Exact::Point_2(v.x, v.y);
                }
                if (std::max({c[0].x(), c[1].x(), c[2].x()}) < q.x() - 3 || std::min({c[0].x(), c[1].x(), c[2].x()}) > q.x() + 3 ||
                    std::max({c[0].y(), c[1].y(), c[2].y()}) < q.y() - 3 || std::min({c[0].y(), c[1].y(), c[2].y()}) > q.y() + 3)
                    continue;
                const Exact::Triangle_2 t(c[0], c[1], c[2]);
                if (t.is_degenerate() || t.has_on_unbounded_side(q)) continue;
                holding = g;
                bool far = true;
                for (int k = 0; k < 3; ++k)
                    far = far && CGAL::to_double(CGAL::squared_distance(q, Exact::Segment_2(c[k], c[(k + 1) % 3]))) >
                                     perPixel * perPixel;
                if (far) clearly = g;
            }
            if (clearly != -1) { EXPECT_EQ(f, clearly) << x << " " << y; }
            if (holding == -1) {
                // Not inside any face: at most a pixel from one (the edge rasterises either way).
                if (f != -1) {
                    const qorb::ZFace& face = piece.GetF(f);
                    double d = 1e300;
                    for (int k = 0; k < 3; ++k) {
                        const qorb::Pnt3& a = piece.GetV(face.GetIndex(k)).Co2d();
                        const qorb::Pnt3& b = piece.GetV(face.GetIndex((k + 1) % 3)).Co2d();
                        d = std::min(d, CGAL::to_double(CGAL::squared_distance(q, Exact::Segment_2({a.x, a.y}, {b.x, b.y}))));
                    }
                    EXPECT_LE(std::sqrt(d), 2 * perPixel) << x << " " << y;
                }
            }
            (f == -1 ? misses : hits) += 1;
        }
    EXPECT_GT(hits, 100);
    EXPECT_GT(misses, 50);
    // A hidden layer has no faces to pick; no piece, none either.
    M().SetLayerHide(Piece(2).GetUnwrappedMeshLayerId());
    const qorb::Pnt3 c = Centroid(2, 0);
    EXPECT_EQ(E().PickPieceFace(At(c.x, c.y), &piece), -1);
    EXPECT_EQ(E().PickPieceFace(At(c.x, c.y), nullptr), -1);
}

TEST_F(PatPick, FrozenHiddenAndHiddenLayerPiecesAreNeverPicked) {
    const qorb::Pnt3 c = Centroid(1, 0);
    const CPoint p = At(c.x, c.y);
    ASSERT_EQ(E().PickPiece(p, true), 1);
    Piece(1).m_bFrozen = true;
    EXPECT_EQ(E().PickPiece(p, true), -1);
    M().SetSelUnwrappedMeshIdx(1);  // not as the current piece either
    EXPECT_EQ(E().PickPiece(p, true), -1);
    Piece(1).m_bFrozen = false;
    Piece(1).m_bVisible = false;
    EXPECT_EQ(E().PickPiece(p, true), -1);
    Piece(1).m_bVisible = true;
    M().SetLayerHide(Piece(1).GetUnwrappedMeshLayerId());
    EXPECT_EQ(E().PickPiece(p, true), -1);
    M().SetLayerShow(Piece(1).GetUnwrappedMeshLayerId());
    EXPECT_EQ(E().PickPiece(p, true), 1);
}

TEST_F(PatPick, TheCurrentPieceComesFirstAndTextsBeforeTriangles) {
    // Piece 1 laid over piece 0 (same place): the current one answers, else the first.
    qorb::CToyMesh& p1 = Piece(1);
    for (int i = 0; i < p1.GetVSize(); ++i) p1.GetV(i).Co2d().x -= 137.707;
    const qorb::Pnt3 c = Centroid(0, 0);
    const CPoint p = At(c.x, c.y);
    ASSERT_EQ(Piece(0).m_bFrozen, false);
    EXPECT_EQ(E().PickPiece(p, false), 0);
    M().SetSelUnwrappedMeshIdx(1);
    EXPECT_EQ(E().PickPiece(p, false), 1);
    M().SetSelUnwrappedMeshIdx(0);
    EXPECT_EQ(E().PickPiece(p, false), 0);
    // A text of piece 3 drawn over piece 0 wins by items, not without them.
    qorb::C2DText& text = Piece(3).m_Texts[0];
    text.SetPos(qorb::Pnt3(c.x - 1, c.y - 1, 0));
    w.view->GetGL().BeginScene();
    text.GenListsForFonts();
    text.Display(20.0, false);
    w.view->GetGL().EndScene();
    ASSERT_GT(text.GetWidth() * text.GetScale(), 1.0);
    EXPECT_EQ(E().PickPiece(p, true), 3);
    EXPECT_EQ(E().PickPiece(p, false), 0);
    EXPECT_EQ(E().PickPieceByItems(p), 3);
}

// The trailing entry of the piece list is the work slot: never picked, whatever it holds and even
// as the current piece, by its faces, its outline, its lines or its texts.
TEST_F(PatPick, TheTrailingEntryIsNeverPicked) {
    const int last = M().GetUnwrappedMeshSize() - 1;
    const qorb::Pnt3 c = Centroid(1, 0);
    const CPoint p = At(c.x, c.y);
    ASSERT_EQ(E().PickPiece(p, true), 1);
    // The work slot becomes a copy of piece 1 at the same place, texts and all; piece 1 is hidden.
    *M().GetUnwrappedMesh(last) = Piece(1);
    qorb::CToyMesh& slot = *M().GetUnwrappedMesh(last);
    ASSERT_GT(slot.GetFSize(), 0);
    slot.m_bVisible = slot.m_bShow = true;
    Piece(1).m_bVisible = false;
    for (bool cull : {true, false}) {
        E().m_bPickCull = cull;
        EXPECT_EQ(E().PickPiece(p, true), -1) << cull;
        EXPECT_EQ(E().PickPiece(p, false), -1) << cull;
        EXPECT_EQ(E().PickPieceByItems(p), -1) << cull;
        M().SetSelUnwrappedMeshIdx(last);
        EXPECT_EQ(E().PickPiece(p, false), -1) << cull;
        M().SetSelUnwrappedMeshIdx(-1);
    }
    E().m_bPickCull = true;
}

// Each kind of item a piece carries, placed where no piece's triangles, outline or lines lie, picks
// its piece by items and not without them; around it, on a grid of clicks, the culled pass answers
// as the pass over everything. Feature lines count only while they are shown.
TEST_F(PatPick, EachItemOfAPiecePicksItByItemsWhereNothingElseLies) {
    const int n = M().GetUnwrappedMeshSize() - 1;
    // A point of the window more than 40 units from every piece's box (lines included).
    qorb::Pnt3 c;
    bool found = false;
    for (int y = 40; y < 460 && !found; y += 10)
        for (int x = 40; x < 460 && !found; x += 10) {
            c = ModelOf(CPoint(x, y));
            bool clear = true;
            for (int i = 0; i < n && clear; ++i) {
                const qorb::Pnt4 b = Piece(i).ComputeBoundingBox2D(true, true);
                clear = c.x < b.x - 40 || c.x > b.z + 40 || c.y < b.y - 40 || c.y > b.w + 40;
            }
            found = clear;
        }
    ASSERT_TRUE(found);
    c.z = 0;
    const int target = 1;
    qorb::CToyMesh& piece = Piece(target);
    const qorb::Pnt3 dx(10, 0, 0), dy(0, 10, 0);
    const struct {
        const char* name;
        std::function<void(qorb::CToyMesh&)> add;
    } kinds[] = {
        {"feature line", [&](qorb::CToyMesh& p) {
             p.m_FeaLinePts = qorb::_FacePointInfo();
             p.m_FeaLinePts.pts2D.push_back(c - dx);
             p.m_FeaLinePts.pts2D.push_back(c + dx);
             p.m_FeaLinePts.has2D = true;
         }},
        {"pencil line", [&](qorb::CToyMesh& p) {
             qorb::CFreehandLine line;
             line.pts2D.push_back(c - dx);
             line.pts2D.push_back(c + dx);
             p.m_PencilLines.push_back(line);
         }},
        {"point", [&](qorb::CToyMesh& p) {
             qorb::CMarkPoint m;
             m.size = 6;
             m.basePt2D = c;
             m.show2D = true;
             p.m_MarkPts.push_back(m);
         }},
        {"notch on a cut line", [&](qorb::CToyMesh& p) {
             qorb::CNotch3D notch;
             notch.faces[0] = notch.faces[1] = notch.faces[2] = 0;
             notch.pts2D[0] = c;
             notch.pts2D[1] = c - dy + dx * 0.3;
             notch.pts2D[2] = c - dy - dx * 0.3;
             notch.shape = 1;
             notch.length = 8;
             p.m_Notch3D.push_back(notch);
         }},
        {"2D notch", [&](qorb::CToyMesh& p) {
             qorb::CNotch2D notch;
             notch.lineIndex = 0;
             notch.pts[0] = c;
             notch.pts[1] = c - dy + dx * 0.3;
             notch.pts[2] = c - dy - dx * 0.3;
             notch.shape = 0;
             p.m_Notch2D.push_back(notch);
         }},
        {"pleat", [&](qorb::CToyMesh& p) {
             qorb::CWrinkle pleat;
             pleat.firstEnds.push_back(c - dy);
             pleat.secondEnds.push_back(c + dy);
             p.m_Wrinkles.push_back(pleat);
         }},
        {"2D grain line", [&](qorb::CToyMesh& p) {
             qorb::C3DLine grain;
             grain.cpt[0] = c - dx * 2;
             grain.cpt[1] = c + dx * 2;
             p.m_GLines2D.push_back(grain);
         }},
        {"button holes", [&](qorb::CToyMesh& p) {
             qorb::_ButtonHole h;
             h.kind = 1;
             h.count = 2;
             h.position = c;
             h.step = dy;
             h.holeLength = 12;
             h.holeOffset = 6;
             h.holeWidth = 4;
             p.m_ButtonHoles.push_back(h);
         }},
    };
    const CPoint at = At(c.x, c.y);
    ASSERT_EQ(E().PickPiece(at, true), -1);
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        const qorb::CToyMesh kept = piece;
        k.add(piece);
        EXPECT_EQ(E().PickPiece(at, true), target);
        EXPECT_EQ(E().PickPieceByItems(at), target);
        EXPECT_EQ(E().PickPiece(at, false), -1);
        int hits = 0;
        for (int y = at.y - 24; y <= at.y + 24; y += 3)
            for (int x = at.x - 24; x <= at.x + 24; x += 3) {
                E().m_bPickCull = true;
                const int culled = E().PickPieceByItems(CPoint(x, y));
                E().m_bPickCull = false;
                const int full = E().PickPieceByItems(CPoint(x, y));
                ASSERT_EQ(culled, full) << x << " " << y;
                hits += culled == target;
            }
        E().m_bPickCull = true;
        EXPECT_GT(hits, 3);
        EXPECT_LT(hits, 17 * 17) << "the pick keeps to the item";
        piece = kept;
    }
    // Feature lines hidden: not drawn, not picked.
    kinds[0].add(piece);
    w.view->showFeatureLines = false;
    EXPECT_EQ(E().PickPieceByItems(at), -1);
    w.view->showFeatureLines = true;
    EXPECT_EQ(E().PickPieceByItems(at), target);
    // A piece that is hidden, frozen or on a hidden layer is not picked by its items either.
    piece.m_bFrozen = true;
    EXPECT_EQ(E().PickPieceByItems(at), -1);
    piece.m_bFrozen = false;
    M().SetLayerHide(piece.GetUnwrappedMeshLayerId());
    EXPECT_EQ(E().PickPieceByItems(at), -1);
    M().SetLayerShow(piece.GetUnwrappedMeshLayerId());
    piece.m_bVisible = false;
    EXPECT_EQ(E().PickPieceByItems(at), -1);
}

TEST_F(PatPick, TheOutlineTakesTheAllowanceBandWhereNoTriangleIs) {
    // Across piece 0's box: a face under the point or the outline holding it picks the piece.
    qorb::CToyMesh& piece = Piece(0);
    int band = 0;
    for (int y = 0; y < 500; y += 4)
        for (int x = 0; x < 500; x += 4) {
            const CPoint p(x, y);
            const qorb::Pnt3 m = ModelOf(p);
            if (m.x < -5 || m.x > 123 || m.y < -125 || m.y > -20) continue;
            const bool face = E().PickPieceFace(p, &piece) != -1;
            const bool inside = piece.IsPointInside2D(qorb::Pnt3(m.x, m.y, 0));
            EXPECT_EQ(E().PickPiece(p, false), face || inside ? 0 : -1) << x << " " << y;
            band += !face && inside;
        }
    EXPECT_GT(band, 20);  // the seam-allowance band lies outside the triangles
}

TEST_F(PatPick, WithoutADesignNothingIsPicked) {
    CPatEditEngine unbound;
    EXPECT_EQ(unbound.PickPiece(CPoint(250, 250), true), -1);
    EXPECT_EQ(unbound.PickPieceByItems(CPoint(250, 250)), -1);
    EXPECT_EQ(unbound.PickPieceFace(CPoint(250, 250), &Piece(0)), -1);
}

TEST_F(PatPick, TheLengthLabelOfARun) {
    w.doc.precision = 2;
    w.doc.State().m_MeshScale = 2.0;
    const double edge = M().Get3DMesh().ComputeAverageEdgeLength();
    const struct {
        std::vector<qorb::Pnt4> segments;
        const char* text;
        double x, y;
    } rows[] = {
        // 3-4-5 and 6-8-10: 15 long; mean height 1, on the first segment at x 0.75.
        {{qorb::Pnt4(0, 0, 3, 4), qorb::Pnt4(3, 4, 9, -4)}, "0.75 ", 0.75, 1.0},
        // A level run: no segment crosses its height, the first point's x.
        {{qorb::Pnt4(10, 5, 30, 5)}, "1.00 ", 10, 5},
        // A vertical segment: its first x.
        {{qorb::Pnt4(7, 0, 7, 10)}, "0.50 ", 7, 5},
    };
    for (const auto& r : rows) {
        _LineLengthInfo info;
        qorb::cvector<qorb::Pnt4> segments;
        for (const qorb::Pnt4& q : r.segments) segments.push_back(q);
        ASSERT_TRUE(E().GetLineLengthInfo(segments, info));
        EXPECT_STREQ(info.text.GetString(), r.text);
        EXPECT_NEAR(info.position.x, r.x + edge / 10, 1e-9);
        EXPECT_NEAR(info.position.y, r.y, 1e-9);
        EXPECT_EQ(info.segments.size(), r.segments.size());
    }
    w.doc.precision = 5;
    _LineLengthInfo info;
    qorb::cvector<qorb::Pnt4> one;
    one.push_back(qorb::Pnt4(0, 0, 1, 0));
    EXPECT_TRUE(E().GetLineLengthInfo(one, info));
    EXPECT_STREQ(info.text.GetString(), "");
}

}  // namespace
