// The button-hole tool and the rows of holes on the sample design in a real offscreen view: the click
// opens the real dialog over the default preview, its confirm stores the row as one undo step; the
// drawing by pixels (kind, selection, a huge count from a file); holes spaced along a line against
// shapely's interpolation of the same polyline.
#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "PatViewFrame.h"
#include "PatViewWindow.h"
#include "SavedRecords.h"
#include "model/ZModel.h"
#include "platform/ui/IdleFrame.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/tests/DialogControl.h"
#include "ui/view2d/PatNotchShape.h"

using view2dtest::PatViewWindow;
using view2dtest::WindowOf;

namespace {

bool HaveShapely() { return std::system("/usr/bin/python3 -c 'import shapely' 2>/dev/null") == 0; }

class PatBtnHole : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(view2dtest::SamplePath())) GTEST_SKIP() << "no sample design";
        ASSERT_TRUE(w.Open());
        w.view->ZoomAll();
        M().SetSelUnwrappedMeshIdx(0);
    }
    qorb::ZModel& M() { return *w.Model(); }
    qorb::CToyMesh& Piece(int i) { return *M().GetUnwrappedMesh(i); }
    CPoint At(const qorb::Pnt3& p) {
        const qorb::Pnt3 s = WindowOf(*w.view, qorb::Pnt3(p.x, p.y, 0));
        return CPoint(int(std::lround(s.x)), int(std::lround(s.y)));
    }
    qorb::Pnt3 Middle(int i) {
        const qorb::Pnt4 b = Piece(i).ComputeBoundingBox2D(true, false);
        return qorb::Pnt3((b.x + b.z) / 2, (b.y + b.w) / 2, 0);
    }
    // Runs the click with the dialog answered by button id (601 confirm, 2 cancel); seen gets the
    // preview as the dialog opened.
    void ClickAndAnswer(CPoint at, int button, qorb::_ButtonHole& seen, bool& shown) {
        QTimer::singleShot(0, [&] {
            QWidget* dlg = QApplication::activeModalWidget();
            ASSERT_NE(dlg, nullptr);
            seen = w.view->btnHolePreview;
            shown = w.view->btnHolePreviewShown && w.view->btnHoleDlgOpen;
            QWidget* b = DialogControl(dlg, button);
            ASSERT_NE(b, nullptr);
            QMetaObject::invokeMethod(b, "click");
        });
        w.view->toolMode = 51;
        EXPECT_TRUE(w.view->DrawBtnHoleOnLBDown(at));
    }
    PatViewWindow w;
};

TEST_F(PatBtnHole, AClickPreviewsTheDefaultHoleAndConfirmStoresTheRowAsOneStep) {
    qorb::CToyMesh& p = Piece(0);
    const size_t before = p.m_ButtonHoles.size();
    const std::string rows = view2dtest::SavedRecords(p.m_ButtonHoles);
    const int depth = w.History().GetUndoDepth();
    const qorb::Pnt3 c = Middle(0);
    qorb::_ButtonHole seen;
    bool shown = false;
    ClickAndAnswer(At(c), 601, seen, shown);
    EXPECT_TRUE(shown);
    EXPECT_EQ(seen.kind, 1);
    EXPECT_EQ(seen.count, 1);
    EXPECT_FLOAT_EQ(seen.holeLength, 20);
    EXPECT_FLOAT_EQ(seen.holeOffset, 5);
    EXPECT_FLOAT_EQ(seen.holeWidth, 8);
    EXPECT_NEAR(seen.position.x, c.x, 2.0);
    EXPECT_NEAR(seen.position.y, c.y, 2.0);
    // The default preview: a hole from 5 before the point to 15 after it, bars 8 long.
    qorb::Pnt3 P[6];
    seen.FirstHolePoints(P);
    EXPECT_NEAR(P[0].x - seen.position.x, -5, 1e-5);
    EXPECT_NEAR(P[1].x - seen.position.x, 15, 1e-5);
    EXPECT_NEAR(P[2].y - P[3].y, 8, 1e-5);
    EXPECT_NEAR(P[4].x - P[1].x, 0, 1e-9);

    ASSERT_EQ(p.m_ButtonHoles.size(), before + 1);
    EXPECT_EQ(p.m_ButtonHoles.back().kind, 1);
    EXPECT_FALSE(w.view->btnHolePreviewShown || w.view->btnHoleDlgOpen);
    EXPECT_EQ(w.History().GetUndoDepth(), depth + 1);
    const qorb::cvector<int> codes = w.History().GetStepCodes(w.History().GetCurrentStep());
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0], 57);
    EXPECT_TRUE(w.StagingEmpty());
    const std::string stored = view2dtest::SavedRecords(p.m_ButtonHoles);
    w.view->UnDo();
    EXPECT_EQ(Piece(0).m_ButtonHoles.size(), before);
    EXPECT_EQ(view2dtest::SavedRecords(Piece(0).m_ButtonHoles), rows);
    w.view->ReDo();
    EXPECT_EQ(Piece(0).m_ButtonHoles.size(), before + 1);
    EXPECT_EQ(view2dtest::SavedRecords(Piece(0).m_ButtonHoles), stored);

    // Cancel stores nothing; no current piece, no dialog.
    ClickAndAnswer(At(c), 2, seen, shown);
    EXPECT_EQ(Piece(0).m_ButtonHoles.size(), before + 1);
    EXPECT_EQ(w.History().GetUndoDepth(), depth + 1);
    M().SetSelUnwrappedMeshIdx(-1);
    EXPECT_FALSE(w.view->DrawBtnHoleOnLBDown(At(c)));
    // The right button ends the tool.
    w.view->toolMode = 51;
    w.view->selLines.push_back(1);
    EXPECT_TRUE(w.view->DrawBtnHoleOnRBDown(At(c)));
    EXPECT_EQ(w.view->toolMode, -1);
    EXPECT_TRUE(w.view->selLines.empty());
}

// The distance from p to the nearest segment of the piece's line.
double DistToLine(const qorb::CToyMesh& piece, int line, const qorb::Pnt3& p) {
    double best = 1e300;
    for (const qorb::Pnt4& s : piece.GetLine(line).segments) {
        const double dx = s.z - s.x, dy = s.w - s.y, l2 = dx * dx + dy * dy;
        const double t = l2 > 0 ? std::clamp(((p.x - s.x) * dx + (p.y - s.y) * dy) / l2, 0.0, 1.0) : 0.0;
        best = std::min(best, std::hypot(s.x + t * dx - p.x, s.y + t * dy - p.y));
    }
    return best;
}

// The tool's hover snaps as the line tool's: a click a pixel or two beside a line puts the preview and
// the stored row on the line; with snapping off they stay at the click.
TEST_F(PatBtnHole, TheHoverSnapsOntoALineAndTheClickTakesTheSnapPoint) {
    CPatView& v = *w.view;
    qorb::CToyMesh& p = Piece(0);
    v.DrawBtnHole();
    ASSERT_EQ(v.toolMode, 51);
    const qorb::Pnt4& g = p.GetLine(1).segments[p.GetLine(1).segments.size() / 3];
    const qorb::Pnt3 on((g.x + g.z) / 2, (g.y + g.w) / 2, 0);
    const CPoint beside(At(on).x + 1, At(on).y + 2);
    struct Row {
        bool snap;
    } rows[] = {{true}, {false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.snap ? "snapping" : "no snapping");
        w.doc.State().m_bSnap = r.snap;
        const size_t before = p.m_ButtonHoles.size();
        w.Mouse(QEvent::MouseMove, Qt::NoButton, QPoint(beside.x, beside.y));
        EXPECT_EQ(v.snapFlag, r.snap);
        const int line = r.snap ? v.snapLineIndex : 1;
        ASSERT_GE(line, 0);
        qorb::_ButtonHole seen;
        bool shown = false;
        ClickAndAnswer(beside, 601, seen, shown);
        ASSERT_EQ(p.m_ButtonHoles.size(), before + 1);
        const qorb::Pnt3 stored = p.m_ButtonHoles.back().position;
        EXPECT_EQ(stored.x, seen.position.x);
        EXPECT_EQ(stored.y, seen.position.y);
        if (r.snap) {
            EXPECT_LT(DistToLine(p, line, seen.position), 1e-9) << "on the line";
            EXPECT_EQ(seen.position.x, v.snapPoint.x);
            EXPECT_EQ(seen.position.y, v.snapPoint.y);
            EXPECT_EQ(v.btnHoleCross.x, seen.position.x);
        } else {
            EXPECT_GT(DistToLine(p, line, seen.position), 0.5 * 2 * v.GetViewSize() / v.GetGL().Width()) << "at the click";
        }
    }
    v.DrawBtnHole();
    EXPECT_EQ(v.toolMode, -1);
}

// The dark pixels of a frame that draws only the rows (on white).
struct Ink {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1, count = 0;
};

TEST_F(PatBtnHole, RowsAreDrawnByKindTurnedAboutEachHoleAndAHugeCountIsBounded) {
    CPatView& v = *w.view;
    for (int i = 0; i + 1 < M().GetUnwrappedMeshSize(); ++i) Piece(i).m_ButtonHoles.clear();
    w.modelView->m_Colors.crNotch = 0x000000;
    const qorb::Pnt3 c = Middle(0);
    auto frame = [&](const char* name) {
        platform::ui::DrawPendingFrames();  // the view's asked-for frame first: this picture is drawn alone
        Cgl& gl = v.GetGL();
        gl.BeginScene();
        v.SetProjection();
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glColor3f(1, 0, 0);
        v.ShowBtnHole();
        GLfloat after[4];
        glGetFloatv(GL_CURRENT_COLOR, after);
        EXPECT_EQ(after[0], 1.0f) << "colour restored";
        glFinish();
        gl.EndScene();
        std::vector<std::uint8_t> px = gl.GetSurface()->ReadPixels();
        if (const char* dir = std::getenv("CORVANE_SNAPSHOT_DIR")) {
            std::vector<std::uint8_t> shot = px;
            for (size_t i = 3; i < shot.size(); i += 4) shot[i] = 255;
            QImage(shot.data(), gl.Width(), gl.Height(), QImage::Format_RGBA8888)
                .save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
        }
        Ink ink;
        for (int y = 0; y < gl.Height(); ++y)
            for (int x = 0; x < gl.Width(); ++x) {
                const std::uint8_t* q = &px[(size_t(y) * gl.Width() + x) * 4];
                if (q[0] > 100 || q[1] > 100 || q[2] > 100) continue;
                ink.x0 = std::min(ink.x0, x), ink.x1 = std::max(ink.x1, x);
                ink.y0 = std::min(ink.y0, y), ink.y1 = std::max(ink.y1, y);
                ++ink.count;
            }
        return ink;
    };
    qorb::_ButtonHole h;
    h.kind = 1;
    h.count = 3;
    h.step = qorb::Pnt3(0, 15, 0);
    h.position = c;
    h.holeLength = 20;
    h.holeOffset = 5;
    h.holeWidth = 8;
    Piece(0).m_ButtonHoles.push_back(h);
    // Three holes 15 apart in y: the ink spans 20 wide and 30 + 8 high.
    const Ink flat = frame("btnhole_row");
    const qorb::Pnt3 a = WindowOf(v, c + qorb::Pnt3(-5, -4, 0)), b = WindowOf(v, c + qorb::Pnt3(15, 34, 0));
    EXPECT_NEAR(flat.x0, std::min(a.x, b.x), 2);
    EXPECT_NEAR(flat.x1, std::max(a.x, b.x), 2);
    EXPECT_NEAR(flat.y0, std::min(a.y, b.y), 2);
    EXPECT_NEAR(flat.y1, std::max(a.y, b.y), 2);
    // Turned by 90 degrees about each hole's own point: each hole stands upright at its point.
    Piece(0).m_ButtonHoles[0].angle = 90;
    const Ink turned = frame("btnhole_row_turned");
    const qorb::Pnt3 ta = WindowOf(v, c + qorb::Pnt3(-4, -5, 0)), tb = WindowOf(v, c + qorb::Pnt3(4, 30 + 15, 0));
    EXPECT_NEAR(turned.x0, std::min(ta.x, tb.x), 2);
    EXPECT_NEAR(turned.x1, std::max(ta.x, tb.x), 2);
    EXPECT_NEAR(turned.y0, std::min(ta.y, tb.y), 2);
    EXPECT_NEAR(turned.y1, std::max(ta.y, tb.y), 2);
    // Another kind is kept but not drawn; a count of none draws nothing.
    Piece(0).m_ButtonHoles[0].kind = 2;
    EXPECT_EQ(frame("btnhole_kind2").count, 0);
    Piece(0).m_ButtonHoles[0].kind = 1;
    Piece(0).m_ButtonHoles[0].count = -5;
    EXPECT_EQ(frame("btnhole_none").count, 0);
    // A count from a file far past the dialog's range draws at most 10 000 holes (and returns).
    Piece(0).m_ButtonHoles[0].count = 2000000000;
    Piece(0).m_ButtonHoles[0].step = qorb::Pnt3(0, 0.001, 0);
    const Ink huge = frame("btnhole_huge");
    EXPECT_GT(huge.count, 0);
    EXPECT_NEAR(huge.y1 - huge.y0, std::fabs(WindowOf(v, c + qorb::Pnt3(0, 15 + 10, 0)).y - WindowOf(v, c + qorb::Pnt3(0, -5, 0)).y), 3);
}

// shapely's points at distance d along the polyline (one per line of ds).
std::vector<qorb::Pnt3> ShapelyPoints(const qorb::cvector<qorb::Pnt4>& segs, const std::vector<double>& ds) {
    const std::string path = testing::TempDir() + "holes.txt";
    FILE* f = std::fopen(path.c_str(), "w");
    std::fprintf(f, "%.17g %.17g\n", segs[0].x, segs[0].y);
    for (const qorb::Pnt4& s : segs) std::fprintf(f, "%.17g %.17g\n", s.z, s.w);
    std::fprintf(f, "Q\n");
    for (double d : ds) std::fprintf(f, "%.17g\n", d);
    std::fclose(f);
    const std::string cmd = "/usr/bin/python3 -c \"import sys\nfrom shapely.geometry import LineString\n"
                            "rows = open(sys.argv[1]).read().split('\\n')\nq = rows.index('Q')\n"
                            "line = LineString([tuple(map(float, r.split())) for r in rows[:q]])\n"
                            "for r in rows[q + 1:]:\n    if r:\n        p = line.interpolate(float(r))\n"
                            "        print('%.12f %.12f' % (p.x, p.y))\" " + path;
    std::vector<qorb::Pnt3> out;
    FILE* p = popen(cmd.c_str(), "r");
    double x = 0, y = 0;
    while (p && std::fscanf(p, "%lf %lf", &x, &y) == 2) out.push_back(qorb::Pnt3(x, y, 0));
    if (p) pclose(p);
    return out;
}

TEST_F(PatBtnHole, HolesAlongALineLieAtEqualSpacingAsShapelyInterpolates) {
    if (!HaveShapely()) GTEST_SKIP() << "no python3-shapely";
    qorb::CToyMesh& p = Piece(0);
    int line = -1;
    for (int l = 0; l < int(p.GetLineArr().size()) && line < 0; ++l)
        if (p.GetLineArr()[l].segments.size() >= 8) line = l;
    ASSERT_GE(line, 0);
    const qorb::cvector<qorb::Pnt4>& segs = p.GetLineArr()[line].segments;
    const int n = int(segs.size());
    double total = 0;
    std::vector<double> at(n + 1, 0.0);
    for (int k = 0; k < n; ++k) at[k + 1] = at[k] + std::hypot(segs[k].z - segs[k].x, segs[k].w - segs[k].y);
    total = at[n];
    // From a point on segment 1 to one on segment n - 2, five holes; given in the other order.
    const qorb::Pnt3 a((segs[1].x + segs[1].z) / 2, (segs[1].y + segs[1].w) / 2, 0);
    const qorb::Pnt3 b((segs[n - 2].x + segs[n - 2].z) / 2, (segs[n - 2].y + segs[n - 2].w) / 2, 0);
    const double da = at[1] + std::hypot(a.x - segs[1].x, a.y - segs[1].y);
    const double db = at[n - 2] + std::hypot(b.x - segs[n - 2].x, b.y - segs[n - 2].y);
    qorb::cvector<qorb::_ButtonHole> holes;
    ASSERT_TRUE(w.view->CreateBtnHole(&p, line, b, n - 2, a, 1, holes, 5, 0.0f));
    ASSERT_EQ(holes.size(), 5u);
    std::vector<double> ds;
    for (int k = 0; k < 5; ++k) ds.push_back(da + k * (db - da) / 4);
    const std::vector<qorb::Pnt3> want = ShapelyPoints(segs, ds);
    ASSERT_EQ(want.size(), 5u);
    for (int k = 0; k < 5; ++k) {
        EXPECT_NEAR(holes[k].position.x, want[k].x, 1e-4) << k;
        EXPECT_NEAR(holes[k].position.y, want[k].y, 1e-4) << k;
        EXPECT_NEAR(holes[k].value7, ds[k] / total, 1e-5) << k;
        EXPECT_NEAR(holes[k].step.GetLength(), 1.0, 1e-9);
    }
    // Turned by a right angle, each step stands across its segment.
    ASSERT_TRUE(w.view->CreateBtnHole(&p, line, a, 1, b, n - 2, holes, 2, float(M_PI / 2)));
    const qorb::Pnt4& s1 = segs[1];
    EXPECT_NEAR(holes[0].step.x * (s1.z - s1.x) + holes[0].step.y * (s1.w - s1.y), 0, 1e-6);
    // One hole sits at the first point.
    ASSERT_TRUE(w.view->CreateBtnHole(&p, line, a, 1, b, n - 2, holes, 1, 0.0f));
    ASSERT_EQ(holes.size(), 1u);
    EXPECT_EQ(holes[0].position.x, a.x);
    // A closed line with both points at one place: holes all around it, ratios wrapping past the end.
    p.GetSplineVarray()[line].ChangeMode(4);
    ASSERT_TRUE(w.view->CreateBtnHole(&p, line, a, 1, a, 1, holes, 5, 0.0f));
    ASSERT_EQ(holes.size(), 5u);
    std::vector<double> around;
    for (int k = 0; k < 5; ++k) around.push_back(std::fmod(da + k * total / 4, total));
    const std::vector<qorb::Pnt3> loop = ShapelyPoints(segs, around);
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(holes[k].position.x, loop[k].x, 1e-4) << k;
        EXPECT_NEAR(holes[k].position.y, loop[k].y, 1e-4) << k;
        EXPECT_NEAR(holes[k].value7, around[k] / total, 1e-5) << k;
    }
    EXPECT_GE(holes[2].value7, 0.0f);
    // Refusals empty the list.
    for (int bad : {-1, int(p.GetLineArr().size())}) {
        EXPECT_FALSE(w.view->CreateBtnHole(&p, bad, a, 1, b, 2, holes, 3, 0));
        EXPECT_TRUE(holes.empty());
    }
    EXPECT_FALSE(w.view->CreateBtnHole(&p, line, a, 1, b, 2, holes, 0, 0));
    EXPECT_FALSE(w.view->CreateBtnHole(nullptr, line, a, 1, b, 2, holes, 3, 0));
}

} // namespace
