// Moving, zooming and turning the pieces of the sample design with real Qt mouse and key events: the
// moved and turned positions against Eigen's affine transforms of the positions before, each drag or
// key one undo step that the real history takes back and repeats to 1e-9, the rubber band against
// shapely's intersects, and the edge cases of the tools.
#include <gtest/gtest.h>

#include <GL/glu.h>

#include <Eigen/Geometry>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PatViewFrame.h"
#include "PatViewWindow.h"
#include "model/ZModel.h"
#include "platform/KeyState.h"
#include "platform/Prompt.h"

using view2dtest::PatViewWindow;

namespace {

using Points = std::vector<qorb::Pnt3>;

// What moves with a piece: vertex pattern positions, spline control points, 2D line ends, texts.
Points PointsOf(const qorb::CToyMesh& p) {
    Points out;
    for (const qorb::C2DText& t : p.m_Texts) out.push_back(const_cast<qorb::C2DText&>(t).GetPos());
    for (int i = 0; i < p.GetVSize(); ++i) out.push_back(p.GetV(i).Co2d());
    for (const qorb::CSpline& s : p.GetSplineVarray())
        for (const qorb::Pnt3& q : s.GetCtrlPointArr()) out.push_back(q);
    for (const qorb::CLineArray2D& l : p.GetLineArr())
        for (const qorb::Pnt4& s : l.segments) out.push_back(qorb::Pnt3(s.x, s.y, 0)), out.push_back(qorb::Pnt3(s.z, s.w, 0));
    return out;
}

std::vector<Points> AllPoints(qorb::ZModel& m) {
    std::vector<Points> all;
    for (int i = 0; i < m.GetUnwrappedMeshSize(); ++i) all.push_back(PointsOf(*m.GetUnwrappedMesh(i)));
    return all;
}

double MaxDiff(const Points& a, const Points& b) {
    if (a.size() != b.size()) return 1e300;
    double d = 0;
    for (size_t i = 0; i < a.size(); ++i) d = std::max({d, std::fabs(a[i].x - b[i].x), std::fabs(a[i].y - b[i].y)});
    return d;
}

double MaxDiff(const std::vector<Points>& a, const std::vector<Points>& b) {
    if (a.size() != b.size()) return 1e300;
    double d = 0;
    for (size_t i = 0; i < a.size(); ++i) d = std::max(d, MaxDiff(a[i], b[i]));
    return d;
}

Points Apply(const Eigen::Affine2d& t, const Points& pts) {
    Points out;
    for (const qorb::Pnt3& p : pts) {
        const Eigen::Vector2d q = t * Eigen::Vector2d(p.x, p.y);
        out.push_back(qorb::Pnt3(q.x(), q.y(), p.z));
    }
    return out;
}

// The turn about c that takes the direction of a - c onto that of b - c.
Eigen::Affine2d TurnAbout(const qorb::Pnt3& c, const qorb::Pnt3& a, const qorb::Pnt3& b) {
    const double ux = a.x - c.x, uy = a.y - c.y, vx = b.x - c.x, vy = b.y - c.y;
    const double angle = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    return Eigen::Translation2d(c.x, c.y) * Eigen::Rotation2Dd(angle) * Eigen::Translation2d(-c.x, -c.y);
}

// The model point drawn at a window point, by gluUnProject through the view's camera (z 0).
qorb::Pnt3 ModelAt(CPatView& view, QPoint at) {
    view.GetGL().BeginScene();
    view.SetProjection();
    double M[16], P[16];
    GLint vp[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, M);
    glGetDoublev(GL_PROJECTION_MATRIX, P);
    glGetIntegerv(GL_VIEWPORT, vp);
    view.GetGL().EndScene();
    double x0, y0, z0, x1, y1, z1;
    gluUnProject(at.x(), vp[3] - at.y(), 0, M, P, vp, &x0, &y0, &z0);
    gluUnProject(at.x(), vp[3] - at.y(), 1, M, P, vp, &x1, &y1, &z1);
    // Where the ray meets z = 0.
    const double t = std::fabs(z1 - z0) > 1e-12 ? -z0 / (z1 - z0) : 0;
    return qorb::Pnt3(x0 + t * (x1 - x0), y0 + t * (y1 - y0), 0);
}

QPoint WindowPoint(CPatView& view, const qorb::Pnt3& p) {
    const qorb::Pnt3 w = view2dtest::WindowOf(view, p);
    return QPoint(int(std::lround(w.x)), int(std::lround(w.y)));
}

class PatPieceMove : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(view2dtest::SamplePath())) GTEST_SKIP() << "no sample design";
        ASSERT_TRUE(w.Open());
        ASSERT_TRUE(v().IsActive());
        m = w.Model();
        ASSERT_GT(m->GetUnwrappedMeshSize(), 3);
        for (int i = 0; i < m->GetUnwrappedMeshSize() - 1; ++i) w.doc.State().m_EditPieces.push_back(i);
        // A label on two pieces: it moves and turns with them, and comes back with the undo.
        for (int i : {1, 2}) {
            qorb::C2DText label;
            label.GetPos() = m->GetUnwrappedMesh(i)->GetCenterPt() + qorb::Pnt3(7, 3, 0);
            m->GetUnwrappedMesh(i)->m_Texts.push_back(label);
        }
        v().ZoomAll();
    }
    CPatView& v() { return *w.view; }
    // A window point on piece i that the engine's pick gives back as i.
    QPoint OnPiece(int i) {
        const qorb::CToyMesh& p = *m->GetUnwrappedMesh(i);
        for (int f = 0; f < p.GetFSize(); f += 7) {
            const qorb::ZFace& face = p.GetF(f);
            qorb::Pnt3 c;
            for (int k = 0; k < 3; ++k) c += p.GetV(face.GetIndex(k)).Co2d();
            c = c / 3;
            const QPoint at = WindowPoint(v(), c);
            if (at.x() < 5 || at.y() < 5 || at.x() > 495 || at.y() > 495) continue;
            if (v().GetEditEngine().PickPiece(CPoint(at.x(), at.y()), true) == i) return at;
        }
        ADD_FAILURE() << "no point on piece " << i;
        return QPoint(-1, -1);
    }
    // A window point on no piece.
    QPoint OffPieces() {
        for (int y = 10; y < 490; y += 20)
            for (int x = 10; x < 490; x += 20)
                if (v().GetEditEngine().PickPiece(CPoint(x, y), true) == -1) return QPoint(x, y);
        ADD_FAILURE() << "no empty point";
        return QPoint(-1, -1);
    }
    void Drag(QPoint from, const std::vector<QPoint>& path, Qt::MouseButton b = Qt::LeftButton) {
        w.Mouse(QEvent::MouseButtonPress, b, from, b);
        EXPECT_TRUE(w.StagingEmpty());
        for (QPoint p : path) w.Mouse(QEvent::MouseMove, Qt::NoButton, p, b);
        w.Mouse(QEvent::MouseButtonRelease, b, path.empty() ? from : path.back(), Qt::NoButton);
        EXPECT_TRUE(w.StagingEmpty());
    }
    void Select(std::initializer_list<int> pieces) {
        m->ClearSelUnwrappedMeshIdxArr();
        for (int i : pieces) m->AddSelUnwrappedMeshIdx(i);
        m->SetSelUnwrappedMeshIdx(pieces.size() ? *(pieces.end() - 1) : -1);
    }
    std::vector<int> LastCodes() {
        const qorb::cvector<int> c = w.History().GetStepCodes(w.History().GetCurrentStep());
        return std::vector<int>(c.begin(), c.end());
    }
    int Id(int i) { return m->GetUnwrappedMesh(i)->m_MeshId; }
    // Undo gives back before, redo after, to 1e-9 on every piece.
    void RoundTrip(const std::vector<Points>& before, const std::vector<Points>& after, double tolerance = 1e-9) {
        v().UnDo();
        EXPECT_LT(MaxDiff(AllPoints(*m), before), tolerance);
        v().ReDo();
        EXPECT_LT(MaxDiff(AllPoints(*m), after), tolerance);
    }
    PatViewWindow w;
    qorb::ZModel* m = nullptr;
};

TEST_F(PatPieceMove, GluUnprojectAgreesWithTheViewsConversion) {
    // The tests' model points come from gluUnProject; the view converts with its own context.
    for (QPoint at : {QPoint(0, 0), QPoint(123, 321), QPoint(499, 7)}) {
        v().GetGL().BeginScene();
        v().SetProjection();
        const qorb::Pnt3 p = v().GetGL().Conv2Dto3D(at.x(), at.y(), qorb::Pnt3(0, 0, 0));
        v().GetGL().EndScene();
        const qorb::Pnt3 q = ModelAt(v(), at);
        EXPECT_NEAR(p.x, q.x, 1e-9);
        EXPECT_NEAR(p.y, q.y, 1e-9);
    }
}

TEST_F(PatPieceMove, ADragMovesThePickedPieceAsOneUndoStep) {
    v().toolMode = 0;
    const QPoint at = OnPiece(1);
    const std::vector<Points> before = AllPoints(*m);
    const int depth = w.History().GetUndoDepth(), modified = w.doc.modifyCount;
    const QPoint end = at + QPoint(37, -21);
    Drag(at, {at + QPoint(5, 3), at + QPoint(20, -10), end});
    // The whole move is the model vector between press and release.
    const qorb::Pnt3 d = ModelAt(v(), end) - ModelAt(v(), at);
    std::vector<Points> expected = before;
    expected[1] = Apply(Eigen::Affine2d(Eigen::Translation2d(d.x, d.y)), before[1]);
    EXPECT_LT(MaxDiff(AllPoints(*m), expected), 1e-9);
    EXPECT_EQ(m->GetSelUnwrappedMeshIdx(), 1);
    ASSERT_EQ(w.History().GetUndoDepth(), depth + 1);
    EXPECT_EQ(LastCodes(), std::vector<int>{34});
    EXPECT_EQ(w.doc.modifyCount, modified + 2);  // the step and the tool's own count
    EXPECT_FALSE(v().translating);
    RoundTrip(before, expected);

    // A drag that never leaves its pixel records nothing and moves nothing.
    const std::vector<Points> now = AllPoints(*m);
    Drag(at, {at, at});
    EXPECT_EQ(w.History().GetUndoDepth(), depth + 1);
    EXPECT_EQ(MaxDiff(AllPoints(*m), now), 0);
}

TEST_F(PatPieceMove, SeveralSelectedPiecesMoveTogetherAndShiftAddsToTheSelection) {
    v().toolMode = 0;
    const QPoint a = OnPiece(0), b = OnPiece(2);
    Drag(a, {});
    w.Key(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    Drag(b, {});
    w.Key(QEvent::KeyRelease, Qt::Key_Shift);
    ASSERT_EQ(m->GetSelUnwrappedMeshIdxArr().size(), 2u);
    EXPECT_EQ(m->GetSelUnwrappedMeshIdx(), 2);
    const std::vector<Points> before = AllPoints(*m);
    Drag(a, {a + QPoint(-15, 9), a + QPoint(-30, 18)});
    const qorb::Pnt3 d = ModelAt(v(), a + QPoint(-30, 18)) - ModelAt(v(), a);
    std::vector<Points> expected = before;
    for (int i : {0, 2}) expected[size_t(i)] = Apply(Eigen::Affine2d(Eigen::Translation2d(d.x, d.y)), before[size_t(i)]);
    EXPECT_LT(MaxDiff(AllPoints(*m), expected), 1e-9);
    EXPECT_EQ(LastCodes(), std::vector<int>{34});
    RoundTrip(before, expected);
}

TEST_F(PatPieceMove, MoveAllMovesEveryPieceButTheWorkSlot) {
    // A point in the trailing work slot shows whether it moved.
    qorb::CToyMesh* slot = m->GetUnwrappedMesh(m->GetUnwrappedMeshSize() - 1);
    qorb::ZVert vert;
    vert.Co2d() = qorb::Pnt3(1, 2, 0);
    slot->SetV(vert);
    v().toolMode = 28;
    Select({});
    const std::vector<Points> before = AllPoints(*m);
    const QPoint at = OffPieces();
    Drag(at, {at + QPoint(10, 10), at + QPoint(12, 40)});
    // A press on no piece starts no drag point: the move runs from the first move on.
    const qorb::Pnt3 d = ModelAt(v(), at + QPoint(12, 40)) - ModelAt(v(), at + QPoint(10, 10));
    std::vector<Points> expected = before;
    for (size_t i = 0; i + 1 < before.size(); ++i) expected[i] = Apply(Eigen::Affine2d(Eigen::Translation2d(d.x, d.y)), before[i]);
    EXPECT_LT(MaxDiff(AllPoints(*m), expected), 1e-9);
    EXPECT_EQ(slot->GetV(0).Co2d().x, 1);
    EXPECT_EQ(LastCodes(), std::vector<int>{34});
    RoundTrip(before, expected);
    // With no piece shown in the 2D view the move-all drag stops at once.
    w.doc.State().m_EditPieces.clear();
    const std::vector<Points> now = AllPoints(*m);
    const int depth = w.History().GetUndoDepth();
    Drag(at, {at + QPoint(10, 10)});
    EXPECT_EQ(MaxDiff(AllPoints(*m), now), 0);
    EXPECT_EQ(w.History().GetUndoDepth(), depth);
}

TEST_F(PatPieceMove, AltAndTheRightButtonMoveTheSelectionInAnyTool) {
    v().toolMode = 2;
    Select({3});
    const std::vector<Points> before = AllPoints(*m);
    const QPoint at(250, 250);
    w.Key(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    Drag(at, {at + QPoint(4, 4), at + QPoint(-20, 30)}, Qt::RightButton);
    w.Key(QEvent::KeyRelease, Qt::Key_Alt);
    // The first step of the drag is zero: the move runs from the first move's point.
    const qorb::Pnt3 d = ModelAt(v(), at + QPoint(-20, 30)) - ModelAt(v(), at + QPoint(4, 4));
    std::vector<Points> expected = before;
    expected[3] = Apply(Eigen::Affine2d(Eigen::Translation2d(d.x, d.y)), before[3]);
    EXPECT_LT(MaxDiff(AllPoints(*m), expected), 1e-9);
    EXPECT_EQ(LastCodes(), std::vector<int>{34});
    EXPECT_EQ(v().GetToolMode(), 2);
    RoundTrip(before, expected);
}

TEST_F(PatPieceMove, AnArrowKeyMovesTheCurrentPieceOnePixel) {
    Select({0, 2});
    const std::vector<Points> before = AllPoints(*m);
    const qorb::Pnt3 px = ModelAt(v(), QPoint(1, 0)) - ModelAt(v(), QPoint(0, 0));
    const qorb::Pnt3 py = ModelAt(v(), QPoint(0, 1)) - ModelAt(v(), QPoint(0, 0));
    const struct {
        int held, pressed;
        qorb::Pnt3 step;
    } rows[] = {
        {0, Qt::Key_Left, qorb::Pnt3() - px}, {0, Qt::Key_Down, py},
        // Left wins over Right and Up over Down, whichever is held.
        {Qt::Key_Right, Qt::Key_Left, qorb::Pnt3() - px}, {Qt::Key_Down, Qt::Key_Up, qorb::Pnt3() - py},
    };
    std::vector<Points> expected = before;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.pressed);
        if (r.held) w.Key(QEvent::KeyPress, r.held);
        const int depth = w.History().GetUndoDepth();
        const std::vector<Points> was = AllPoints(*m);
        w.Press(r.pressed);
        EXPECT_TRUE(w.StagingEmpty());
        expected = was;
        expected[2] = Apply(Eigen::Affine2d(Eigen::Translation2d(r.step.x, r.step.y)), was[2]);
        EXPECT_LT(MaxDiff(AllPoints(*m), expected), 1e-9);
        EXPECT_EQ(w.History().GetUndoDepth(), depth + 1);
        EXPECT_EQ(LastCodes(), std::vector<int>{34});
        if (r.held) {
            platform::KeyState::SetKey(r.held == Qt::Key_Right ? VK_RIGHT : VK_DOWN, false);
        }
        Select({0, 2});  // undo and the selection stay apart
        v().UnDo();
        EXPECT_LT(MaxDiff(AllPoints(*m), was), 1e-9);
        v().ReDo();
        EXPECT_LT(MaxDiff(AllPoints(*m), expected), 1e-9);
        Select({0, 2});
    }
}

TEST_F(PatPieceMove, ZoomDragsNeverGoBelowTheSmallestHeight) {
    v().toolMode = 29;
    const double h0 = v().GetViewSize();
    Drag(QPoint(200, 200), {QPoint(200, 230)});
    EXPECT_DOUBLE_EQ(v().GetViewSize(), h0 - 30);  // down zooms in
    Drag(QPoint(200, 200), {QPoint(150, 210)});
    EXPECT_DOUBLE_EQ(v().GetViewSize(), h0 - 30 + 50);  // left zooms out, the larger move counts
    v().SetViewSize(12);
    Drag(QPoint(100, 100), {QPoint(400, 110)});
    EXPECT_DOUBLE_EQ(v().GetViewSize(), CPatView::kMinViewHeight);
}

// The pieces whose points meet the box, by shapely (an empty list when shapely is missing).
std::string ShapelyInBox(qorb::ZModel& m, const qorb::Pnt3& a, const qorb::Pnt3& b, const std::filesystem::path& dir) {
    std::ofstream in(dir / "pieces.txt");
    in.precision(17);
    in << std::min(a.x, b.x) << ' ' << std::min(a.y, b.y) << ' ' << std::max(a.x, b.x) << ' ' << std::max(a.y, b.y) << '\n';
    for (int i = 0; i < m.GetUnwrappedMeshSize(); ++i) {
        const qorb::CToyMesh& p = *m.GetUnwrappedMesh(i);
        for (int k = 0; k < p.GetVSize(); ++k) in << p.GetV(k).Co2d().x << ' ' << p.GetV(k).Co2d().y << ' ';
        for (const qorb::CLineArray2D& l : p.GetLineArr())
            for (const qorb::Pnt4& s : l.segments) in << s.x << ' ' << s.y << ' ' << s.z << ' ' << s.w << ' ';
        in << '\n';
    }
    in.close();
    std::ofstream(dir / "box.py") << R"(import sys
from shapely.geometry import MultiPoint, box
lines = open(sys.argv[1]).read().split('\n')
b = box(*map(float, lines[0].split()))
hits = []
for i, line in enumerate(lines[1:]):
    v = list(map(float, line.split()))
    if v and MultiPoint(list(zip(v[0::2], v[1::2]))).intersects(b):
        hits.append(str(i))
print(' '.join(hits))
)";
    const std::string cmd = "/usr/bin/python3 " + (dir / "box.py").string() + " " + (dir / "pieces.txt").string() + " > " +
                            (dir / "out.txt").string();
    if (std::system(cmd.c_str()) != 0) return "?";
    std::ifstream out(dir / "out.txt");
    std::string s;
    std::getline(out, s);
    return s;
}

TEST_F(PatPieceMove, TheRubberBandSelectsWhatShapelyFindsInTheBox) {
    if (std::system("/usr/bin/python3 -c 'import shapely' 2>/dev/null") != 0) GTEST_SKIP() << "python3-shapely is missing";
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("rubber" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    v().toolMode = 0;
    const QPoint from = OffPieces();
    for (QPoint to : {QPoint(490, 490), QPoint(10, 490), QPoint(250, 10), from + QPoint(3, 3)}) {
        SCOPED_TRACE(testing::Message() << to.x() << "," << to.y());
        Drag(from, {to});
        std::string got;
        for (int i : m->GetSelUnwrappedMeshIdxArr()) got += (got.empty() ? "" : " ") + std::to_string(i);
        EXPECT_EQ(got, ShapelyInBox(*m, ModelAt(v(), from), ModelAt(v(), to), dir));
        const qorb::cvector<int>& sel = m->GetSelUnwrappedMeshIdxArr();
        EXPECT_EQ(m->GetSelUnwrappedMeshIdx(), sel.empty() ? -1 : sel.back());
        EXPECT_FALSE(v().moving);
    }
    std::filesystem::remove_all(dir);
}

TEST(PatPieceInRect, AVertexOrALineEndOnTheBoundCounts) {
    qorb::CToyMesh p;
    qorb::ZVert vert;
    vert.Co2d() = qorb::Pnt3(10, 10, 0);
    p.SetV(vert);
    qorb::CLineArray2D line;
    line.segments.push_back(qorb::Pnt4(30, 30, 40, 50));
    p.GetLineArr().push_back(line);
    const struct {
        qorb::Pnt3 a, b;
        bool in;
    } rows[] = {
        {{10, 10, 0}, {0, 0, 0}, true},          // the vertex on a corner
        {{0, 0, 0}, {9.999999, 20, 0}, false},   // just short of it
        {{40, 50, 0}, {60, 60, 0}, true},        // a line end on a corner
        {{31, 31, 0}, {39, 49, 0}, false},       // the segment crosses, its ends lie outside
        {{-100, -100, 0}, {100, 100, 0}, true},  // everything inside
    };
    for (const auto& r : rows) EXPECT_EQ(IsMeshInRect(p, r.a, r.b), r.in) << r.b.x;
    EXPECT_FALSE(IsMeshInRect(qorb::CToyMesh(), qorb::Pnt3(-1, -1, 0), qorb::Pnt3(1, 1, 0)));
}

// ---- rotation ----

TEST_F(PatPieceMove, ModeTwentySevenTurnsAboutTheClickedCentre) {
    Select({1});
    v().toolMode = 27;
    const QPoint c = OnPiece(1);
    const std::vector<Points> before = AllPoints(*m);
    const int depth = w.History().GetUndoDepth();
    // The first click only places the centre.
    Drag(c, {});
    EXPECT_TRUE(v().rotateActive);
    EXPECT_EQ(MaxDiff(AllPoints(*m), before), 0);
    EXPECT_EQ(w.History().GetUndoDepth(), depth);
    // The first move of the drag seeds the previous point; the turn runs from there.
    const QPoint p1 = c + QPoint(60, 0), p2 = c + QPoint(62, 5), p3 = c + QPoint(30, 50);
    Drag(p1, {p2, p3});
    const qorb::Pnt3 centre = ModelAt(v(), c);
    std::vector<Points> expected = before;
    expected[1] = Apply(TurnAbout(centre, ModelAt(v(), p2), ModelAt(v(), p3)), before[1]);
    EXPECT_LT(MaxDiff(AllPoints(*m), expected), 1e-9);
    ASSERT_EQ(w.History().GetUndoDepth(), depth + 1);
    EXPECT_EQ(LastCodes(), std::vector<int>{33});
    EXPECT_TRUE(v().rotateActive);  // the centre stays for the next drag
    EXPECT_TRUE(w.StagingEmpty());
    RoundTrip(before, expected);
    // A right click forgets the centre; the next click places a new one.
    Select({1});
    v().toolMode = 27;
    w.Mouse(QEvent::MouseButtonPress, Qt::RightButton, c, Qt::RightButton);
    w.Mouse(QEvent::MouseButtonRelease, Qt::RightButton, c, Qt::NoButton);
    EXPECT_FALSE(v().rotateActive);
    EXPECT_EQ(v().GetToolMode(), 27);
}

TEST_F(PatPieceMove, AnAltDragTurnsTheSelectionAboutItsOwnCentre) {
    const QPoint p1(300, 200), p2(310, 205), p3(260, 300);
    // One piece: its own centre, not the middle of its box.
    {
        Select({2});
        const qorb::Pnt3 centre = m->GetUnwrappedMesh(2)->GetCenterPt();
        const std::vector<Points> before = AllPoints(*m);
        w.Key(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
        Drag(p1, {p2, p3});
        w.Key(QEvent::KeyRelease, Qt::Key_Alt);
        std::vector<Points> expected = before;
        expected[2] = Apply(TurnAbout(centre, ModelAt(v(), p2), ModelAt(v(), p3)), before[2]);
        EXPECT_LT(MaxDiff(AllPoints(*m), expected), 1e-9);
        EXPECT_EQ(LastCodes(), std::vector<int>{33});
        EXPECT_EQ(v().GetToolMode(), -1);
        RoundTrip(before, expected);
    }
    // Two pieces: the middle of the box of their control points and vertices; a stray point beyond
    // 1e6 does not count.
    {
        Select({0, 3});
        qorb::CToyMesh& p0 = *m->GetUnwrappedMesh(0);
        ASSERT_FALSE(p0.GetSplineVarray().empty());
        p0.GetSplineVarray()[0].GetCtrlPointArr().push_back(qorb::Pnt3(2e6, -3e6, 0));
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (int i : {0, 3}) {
            const qorb::CToyMesh& p = *m->GetUnwrappedMesh(i);
            auto take = [&](const qorb::Pnt3& q) {
                if (std::fabs(q.x) > 1e6 || std::fabs(q.y) > 1e6) return;
                x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
            };
            for (int k = 0; k < p.GetVSize(); ++k) take(p.GetV(k).Co2d());
            for (const qorb::CSpline& s : p.GetSplineVarray())
                for (const qorb::Pnt3& q : s.GetCtrlPointArr()) take(q);
        }
        const qorb::Pnt3 centre((x0 + x1) / 2, (y0 + y1) / 2, 0);
        const std::vector<Points> before = AllPoints(*m);
        v().toolMode = 12;
        w.Key(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
        Drag(p1, {p2, p3});
        w.Key(QEvent::KeyRelease, Qt::Key_Alt);
        std::vector<Points> expected = before;
        const Eigen::Affine2d t = TurnAbout(centre, ModelAt(v(), p2), ModelAt(v(), p3));
        for (int i : {0, 3}) expected[size_t(i)] = Apply(t, before[size_t(i)]);
        EXPECT_LT(MaxDiff(AllPoints(*m), expected), 1e-6 * 3e6);  // the stray point turns too
        for (int i : {1, 2}) EXPECT_EQ(MaxDiff(AllPoints(*m)[size_t(i)], before[size_t(i)]), 0);
        EXPECT_EQ(LastCodes(), std::vector<int>{33});
        EXPECT_EQ(v().GetToolMode(), 12);
        RoundTrip(before, expected, 1e-15 * 3e6 * 10);
    }
}

TEST_F(PatPieceMove, RotationEdgeCases) {
    // An Alt click with nothing selected ends the running tool.
    Select({});
    v().toolMode = 2;
    w.Key(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    Drag(QPoint(200, 200), {});
    w.Key(QEvent::KeyRelease, Qt::Key_Alt);
    EXPECT_EQ(v().GetToolMode(), -1);
    // A drag through the centre itself turns nothing there (no quarter turn from a zero vector),
    // and a drag that turned nothing is no step.
    Select({1});
    v().toolMode = 27;
    const QPoint c = OnPiece(1);
    Drag(c, {});
    const std::vector<Points> before = AllPoints(*m);
    const int depth = w.History().GetUndoDepth();
    Drag(c + QPoint(40, 0), {c + QPoint(40, 0), c, c});
    EXPECT_EQ(MaxDiff(AllPoints(*m), before), 0);
    EXPECT_EQ(w.History().GetUndoDepth(), depth);
    // After a turn the arrow keys move the piece, not a 2D grain line.
    v().sel2DGrainLine = 0;
    Drag(c + QPoint(40, 0), {c + QPoint(40, 1), c + QPoint(40, 20)});
    EXPECT_EQ(v().sel2DGrainLine, -1);
    EXPECT_EQ(LastCodes(), std::vector<int>{33});
    const std::vector<Points> turned = AllPoints(*m);
    w.Press(Qt::Key_Right);
    EXPECT_GT(MaxDiff(AllPoints(*m), turned), 0);
    EXPECT_EQ(LastCodes(), std::vector<int>{34});
    // An Alt turn in the move tools is recorded as well, and undone.
    for (int mode : {0, 28}) {
        Select({1});
        v().toolMode = mode;
        const std::vector<Points> was = AllPoints(*m);
        const int d0 = w.History().GetUndoDepth();
        w.Key(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
        Drag(c + QPoint(40, 0), {c + QPoint(40, 1), c + QPoint(30, 30)});
        w.Key(QEvent::KeyRelease, Qt::Key_Alt);
        EXPECT_EQ(w.History().GetUndoDepth(), d0 + 1) << mode;
        EXPECT_EQ(LastCodes(), std::vector<int>{33}) << mode;
        EXPECT_FALSE(v().rotated);
        v().UnDo();
        EXPECT_LT(MaxDiff(AllPoints(*m), was), 1e-9) << mode;
    }
}

TEST_F(PatPieceMove, TheRotationAidIsDrawnAroundTheCentre) {
    Select({1});
    v().toolMode = 27;
    const QPoint c = OnPiece(1);
    Drag(c, {});
    // Hold the button and turn a little so the aid shows its line to the cursor.
    const QPoint p1 = c + QPoint(80, 0), p2 = c + QPoint(80, 10), p3 = c + QPoint(60, 60);
    w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, p1, Qt::LeftButton);
    w.Mouse(QEvent::MouseMove, Qt::NoButton, p2, Qt::LeftButton);
    w.Mouse(QEvent::MouseMove, Qt::NoButton, p3, Qt::LeftButton);
    // The last rotation point is the cursor until a frame draws the aid.
    v().rotateCentreAtRelease = ModelAt(v(), p3);
    w.modelView->m_bShowNotches = false;  // a notch on the piece's corner would lie over the ring
    const view2dtest::Frame f = view2dtest::RenderAndRead(v(), "rotation_aid");
    w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, p3, Qt::NoButton);
    // The ring: 10 view heights per client width (5 pixels) from the centre, in black, in all four
    // directions; and the line half-way to the cursor.
    auto darkNear = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const std::uint32_t px = f.At(x + dx, y + dy);
                if (((px >> 16) & 0xFF) < 90 && ((px >> 8) & 0xFF) < 90 && (px & 0xFF) < 90) return true;
            }
        return false;
    };
    const qorb::Pnt3 cw = view2dtest::WindowOf(v(), v().rotateCentre);
    const int cx = int(std::lround(cw.x)), cy = int(std::lround(cw.y));
    EXPECT_TRUE(darkNear(cx + 5, cy));
    EXPECT_TRUE(darkNear(cx - 5, cy));
    EXPECT_TRUE(darkNear(cx, cy + 5));
    EXPECT_TRUE(darkNear(cx, cy - 5));
    EXPECT_TRUE(darkNear((cx + p3.x()) / 2, (cy + p3.y()) / 2));
    // Without a centre (after a right click) no aid is drawn.
    w.Mouse(QEvent::MouseButtonPress, Qt::RightButton, c, Qt::RightButton);
    w.Mouse(QEvent::MouseButtonRelease, Qt::RightButton, c, Qt::NoButton);
    const view2dtest::Frame g = view2dtest::RenderAndRead(v());
    const std::uint32_t bg = g.At(cx + 5, cy);
    EXPECT_NE(bg, f.At(cx + 5, cy));
}

} // namespace

// ---- axis alignment ----

namespace {

class PatAxisAlign : public PatPieceMove {
protected:
    // Two control points of piece 1 that lie far apart on the screen: the first control points of
    // its first spline and of a spline far from it.
    void TwoKeyPoints(qorb::Pnt3& a, qorb::Pnt3& b) {
        const qorb::cvector<qorb::CSpline>& s = m->GetUnwrappedMesh(1)->GetSplineVarray();
        ASSERT_GE(s.size(), 2u);
        a = s[0].GetCtrlPointArr()[0];
        b = a;
        for (const qorb::CSpline& sp : s)
            for (const qorb::Pnt3& q : sp.GetCtrlPointArr())
                if ((q - a).GetLength() > (b - a).GetLength()) b = q;
    }
    qorb::Pnt3 Key(const qorb::Pnt3& p) {
        qorb::Pnt3 k;
        const QPoint at = WindowPoint(v(), p);
        EXPECT_TRUE(v().GetEditEngine().PickAlignPoint(CPoint(at.x(), at.y()), &k));
        return k;
    }
    void ClickAt(const qorb::Pnt3& p) { Drag(WindowPoint(v(), p), {}); }
};

TEST_F(PatAxisAlign, TheSecondKeyPointTurnsOntoTheAxisThroughTheFirst) {
    qorb::Pnt3 p, q;
    TwoKeyPoints(p, q);
    // Each axis, with the second point taken on either side of the first.
    for (int mode : {34, 35})
        for (bool swap : {false, true}) {
            SCOPED_TRACE(testing::Message() << mode << (swap ? " swapped" : ""));
            Select({1});
            v().alignXShown = v().alignYShown = false;
            v().toolMode = mode;
            v().ZoomAll();
            const qorb::Pnt3 a = Key(swap ? q : p), b = Key(swap ? p : q);
            const std::vector<Points> before = AllPoints(*m);
            const int depth = w.History().GetUndoDepth();
            ClickAt(a);
            EXPECT_TRUE(v().alignXShown);
            EXPECT_EQ(MaxDiff(AllPoints(*m), before), 0);
            ClickAt(b);
            const double dx = b.x - a.x, dy = b.y - a.y, d = std::hypot(dx, dy);
            const qorb::Pnt3 target = mode == 34 ? qorb::Pnt3(a.x + (dx <= -0.005 ? -d : d), a.y, 0)
                                                 : qorb::Pnt3(a.x, a.y + (dy <= -0.005 ? -d : d), 0);
            std::vector<Points> expected = before;
            expected[1] = Apply(TurnAbout(a, b, target), before[1]);
            EXPECT_LT(MaxDiff(AllPoints(*m), expected), 1e-9);
            EXPECT_NEAR((v().alignAnchor2 - target).GetLength(), 0, 1e-12);
            ASSERT_EQ(w.History().GetUndoDepth(), depth + 1);
            EXPECT_EQ(LastCodes(), std::vector<int>{33});
            EXPECT_EQ(v().GetToolMode(), mode);
            RoundTrip(before, expected);
            // Level already: a new pair on the turned piece leaves it as it is and records nothing.
            Select({1});
            v().alignXShown = v().alignYShown = false;
            v().ZoomAll();
            const qorb::Pnt3 a2 = Key(a), b2 = Key(target);
            ASSERT_LT((b2 - target).GetLength(), 1e-9);
            const std::vector<Points> level = AllPoints(*m);
            ClickAt(a2);
            ClickAt(b2);
            EXPECT_EQ(MaxDiff(AllPoints(*m), level), 0);
            EXPECT_EQ(w.History().GetUndoDepth(), depth + 1);
            v().UnDo();
        }
}

TEST_F(PatAxisAlign, ARightClickForgetsALoneFirstPointThenEndsTheTool) {
    qorb::Pnt3 p, q;
    TwoKeyPoints(p, q);
    Select({1});
    v().toolMode = 35;
    ClickAt(Key(p));
    ASSERT_TRUE(v().alignXShown);
    w.Mouse(QEvent::MouseButtonPress, Qt::RightButton, QPoint(5, 5), Qt::RightButton);
    w.Mouse(QEvent::MouseButtonRelease, Qt::RightButton, QPoint(5, 5), Qt::NoButton);
    EXPECT_FALSE(v().alignXShown);
    EXPECT_EQ(v().GetToolMode(), 35);
    w.Mouse(QEvent::MouseButtonPress, Qt::RightButton, QPoint(5, 5), Qt::RightButton);
    w.Mouse(QEvent::MouseButtonRelease, Qt::RightButton, QPoint(5, 5), Qt::NoButton);
    EXPECT_EQ(v().GetToolMode(), -1);
    // A click on no key point chooses nothing.
    Select({1});
    v().toolMode = 34;
    Drag(OffPieces(), {});
    EXPECT_FALSE(v().alignXShown);
}

} // namespace

// ---- the seam chart and the layout ----

namespace {

Points PatternPoints(qorb::CPattern& p) {
    Points out;
    for (int i = 0; i < p.GetSplineSize(); ++i)
        for (const qorb::Pnt3& q : p.GetSpline(i).GetCtrlPointArr()) out.push_back(q);
    for (const qorb::CLineArray2D& l : p.m_LineArr)
        for (const qorb::Pnt4& s : l.segments) out.push_back(qorb::Pnt3(s.x, s.y, 0)), out.push_back(qorb::Pnt3(s.z, s.w, 0));
    for (qorb::C2DText& t : p.m_Texts) out.push_back(t.GetPos());
    return out;
}

std::vector<Points> AllPatterns(qorb::cvector<qorb::CPattern>& list) {
    std::vector<Points> all;
    for (qorb::CPattern& p : list) all.push_back(PatternPoints(p));
    return all;
}

TEST_F(PatPieceMove, TheSeamChartAndTheLayoutMoveAndTurnTheirSelectedPatterns) {
    for (bool chart : {true, false}) {
        SCOPED_TRACE(chart ? "seam chart" : "layout");
        qorb::cvector<qorb::CPattern>& list = chart ? m->m_SmctPatterns : m->m_LayoutPatterns;
        list.clear();
        for (int i = 0; i < 3; ++i) {
            qorb::CPattern p;
            p.GetPatternFromZMesh(m->GetUnwrappedMesh(i));
            p.m_MeshId = Id(i);
            p.SetSelectionStatus(i != 1);
            list.push_back(p);
        }
        v().seamChartMode = chart;
        v().layoutMode = !chart;
        const std::vector<Points> pieces = AllPoints(*m);
        // A drag of the move tool moves the selected patterns, not the pieces.
        v().toolMode = 0;
        const QPoint at = OnPiece(1);
        std::vector<Points> before = AllPatterns(list);
        Drag(at, {at + QPoint(9, 9), at + QPoint(30, -12)});
        const qorb::Pnt3 d = ModelAt(v(), at + QPoint(30, -12)) - ModelAt(v(), at);
        std::vector<Points> expected = before;
        for (int i : {0, 2}) expected[size_t(i)] = Apply(Eigen::Affine2d(Eigen::Translation2d(d.x, d.y)), before[size_t(i)]);
        EXPECT_LT(MaxDiff(AllPatterns(list), expected), 1e-9);
        EXPECT_EQ(MaxDiff(AllPoints(*m), pieces), 0);
        EXPECT_EQ(LastCodes(), std::vector<int>{chart ? 37 : 40});
        v().UnDo();
        EXPECT_LT(MaxDiff(AllPatterns(list), before), 1e-9);
        v().ReDo();
        EXPECT_LT(MaxDiff(AllPatterns(list), expected), 1e-9);
        // An Alt drag turns them about the middle of the box of their control points.
        for (int i : {0, 2}) list[size_t(i)].SetSelectionStatus(true);
        v().toolMode = -1;
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (int i : {0, 2})
            for (int k = 0; k < list[size_t(i)].GetSplineSize(); ++k)
                for (const qorb::Pnt3& q : list[size_t(i)].GetSpline(k).GetCtrlPointArr())
                    x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
        const qorb::Pnt3 centre((x0 + x1) / 2, (y0 + y1) / 2, 0);
        before = AllPatterns(list);
        const QPoint p1(100, 100), p2(104, 102), p3(60, 200);
        w.Key(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
        Drag(p1, {p2, p3});
        w.Key(QEvent::KeyRelease, Qt::Key_Alt);
        expected = before;
        for (int i : {0, 2}) expected[size_t(i)] = Apply(TurnAbout(centre, ModelAt(v(), p2), ModelAt(v(), p3)), before[size_t(i)]);
        EXPECT_LT(MaxDiff(AllPatterns(list), expected), 1e-9);
        EXPECT_EQ(LastCodes(), std::vector<int>{chart ? 36 : 39});
        v().UnDo();
        EXPECT_LT(MaxDiff(AllPatterns(list), before), 1e-9);
        v().ReDo();
        EXPECT_LT(MaxDiff(AllPatterns(list), expected), 1e-9);
        EXPECT_EQ(MaxDiff(AllPoints(*m), pieces), 0);
        v().seamChartMode = v().layoutMode = false;
    }
}

} // namespace

// ---- alignment by two points ----

namespace {

struct End {
    int spline = -1, ctrl = -1;
    qorb::Pnt3 at;
};

// An end control point of a spline of the piece where another spline starts or ends too.
End JunctionEnd(const qorb::CToyMesh& p) {
    const qorb::cvector<qorb::CSpline>& s = p.GetSplineVarray();
    for (int i = 0; i < int(s.size()); ++i) {
        const qorb::cvector<qorb::Pnt3>& c = s[size_t(i)].GetCtrlPointArr();
        if (c.size() < 2 || p.IsSeamBoundarySpl(i) || int(p.GetLineArr().size()) <= i) continue;
        for (int j = 0; j < int(s.size()); ++j) {
            const qorb::cvector<qorb::Pnt3>& d = s[size_t(j)].GetCtrlPointArr();
            if (j == i || d.empty() || p.IsSeamBoundarySpl(j)) continue;
            if ((d.front() - c.front()).GetLength() <= 0.01 || (d.back() - c.front()).GetLength() <= 0.01)
                return End{i, 0, c.front()};
        }
    }
    return End{};
}

// The unit directions away from the point along the polylines of the piece that end there.
std::vector<Eigen::Vector2d> DirectionsAt(const qorb::CToyMesh& p, const qorb::Pnt3& at) {
    std::vector<Eigen::Vector2d> out;
    for (const qorb::CLineArray2D& l : p.GetLineArr()) {
        if (l.segments.empty()) continue;
        const qorb::Pnt4 &f = l.segments.front(), &b = l.segments.back();
        if (std::hypot(f.x - at.x, f.y - at.y) < 0.01) out.push_back(Eigen::Vector2d(f.z - f.x, f.w - f.y).normalized());
        else if (std::hypot(b.z - at.x, b.w - at.y) < 0.01) out.push_back(Eigen::Vector2d(b.x - b.z, b.y - b.w).normalized());
    }
    return out;
}

class PatAlign2Points : public PatPieceMove {
protected:
    void SetUp() override {
        PatPieceMove::SetUp();
        if (IsSkipped()) return;
        anchor = JunctionEnd(*m->GetUnwrappedMesh(1));
        moved = JunctionEnd(*m->GetUnwrappedMesh(2));
        ASSERT_GE(anchor.spline, 0);
        ASSERT_GE(moved.spline, 0);
        Start();
    }
    // What the command leaves: the anchor and mode 54.
    void Start() {
        v().alignPiece = 1;
        v().alignLine = anchor.spline;
        v().alignPoint = anchor.ctrl;
        v().toolMode = 54;
    }
    void ClickEnd() {
        const QPoint at = WindowPoint(v(), m->GetUnwrappedMesh(2)->GetSplineVarray()[size_t(moved.spline)].GetCtrlPointArr()[size_t(moved.ctrl)]);
        Drag(at, {});
    }
    End anchor, moved;
};

TEST_F(PatAlign2Points, NoMovesThePieceSoThatThePointsMeet) {
    platform::PromptRecorder prompts;
    prompts.AnswerMessages({IDNO});
    const std::vector<Points> before = AllPoints(*m);
    ClickEnd();
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0], "合并调整时自动旋转纸样到合适的角度吗？");
    const qorb::Pnt3 d = anchor.at - moved.at;
    std::vector<Points> expected = before;
    expected[2] = Apply(Eigen::Affine2d(Eigen::Translation2d(d.x, d.y)), before[2]);
    EXPECT_LT(MaxDiff(AllPoints(*m), expected), 1e-9);
    EXPECT_EQ(LastCodes(), std::vector<int>{34});
    EXPECT_EQ(v().GetToolMode(), -1);
    RoundTrip(before, expected);
}

TEST_F(PatAlign2Points, YesTurnsTheNearestPairOfLinesTogetherAsOneStep) {
    platform::PromptRecorder prompts;
    prompts.AnswerMessages({IDYES});
    const std::vector<Points> before = AllPoints(*m);
    const int depth = w.History().GetUndoDepth();
    ClickEnd();
    const qorb::CToyMesh& piece = *m->GetUnwrappedMesh(2);
    const qorb::Pnt3 now = piece.GetSplineVarray()[size_t(moved.spline)].GetCtrlPointArr()[size_t(moved.ctrl)];
    EXPECT_NEAR((now - anchor.at).GetLength(), 0, 1e-9);
    // A rigid motion: the turn and shift Eigen finds from two points carries every other point.
    const Points after = PointsOf(piece), was = before[2];
    ASSERT_GE(was.size(), 2u);
    const double a0 = std::atan2(was.back().y - was.front().y, was.back().x - was.front().x);
    const double a1 = std::atan2(after.back().y - after.front().y, after.back().x - after.front().x);
    const Eigen::Affine2d t = Eigen::Translation2d(after.front().x, after.front().y) * Eigen::Rotation2Dd(a1 - a0) *
                              Eigen::Translation2d(-was.front().x, -was.front().y);
    EXPECT_LT(MaxDiff(after, Apply(t, was)), 1e-9);
    // The pair of lines that made the smallest angle now runs the same way.
    double best = 10;
    for (const Eigen::Vector2d& u : DirectionsAt(*m->GetUnwrappedMesh(1), anchor.at))
        for (const Eigen::Vector2d& w2 : DirectionsAt(piece, now)) best = std::min(best, std::acos(std::clamp(u.dot(w2), -1.0, 1.0)));
    EXPECT_LT(best, 1e-6);
    ASSERT_EQ(w.History().GetUndoDepth(), depth + 1);
    EXPECT_EQ(LastCodes(), (std::vector<int>{33, 34}));
    const std::vector<Points> done = AllPoints(*m);
    EXPECT_EQ(MaxDiff(done[1], before[1]), 0);
    RoundTrip(before, done);
}

TEST_F(PatAlign2Points, UnsuitableClicksLeaveEverythingAndTheToolRunning) {
    platform::PromptRecorder prompts;
    prompts.AnswerMessages({IDYES, IDYES});
    const std::vector<Points> before = AllPoints(*m);
    const int depth = w.History().GetUndoDepth();
    // An inner control point.
    qorb::CToyMesh& piece = *m->GetUnwrappedMesh(2);
    int inner = -1;
    for (int i = 0; i < int(piece.GetSplineVarray().size()) && inner < 0; ++i)
        if (piece.GetSplineVarray()[size_t(i)].size() > 2 && !piece.IsSeamBoundarySpl(i)) inner = i;
    ASSERT_GE(inner, 0);
    Drag(WindowPoint(v(), piece.GetSplineVarray()[size_t(inner)].GetCtrlPointArr()[1]), {});
    EXPECT_TRUE(prompts.Messages().empty());
    // Yes on an end where no second line meets: a line of its own inside the piece.
    qorb::CSpline lone;
    const qorb::Pnt3 c = piece.GetCenterPt();
    lone.AddCtrlPt(c);
    lone.AddCtrlPt(c + qorb::Pnt3(20, 5, 0));
    lone.ChangeMode(0);
    piece.GetSplineVarray().push_back(lone);
    qorb::CLineArray2D line;
    line.segments.push_back(qorb::Pnt4(c.x, c.y, c.x + 20, c.y + 5));
    piece.GetLineArr().push_back(line);
    const std::vector<Points> withLine = AllPoints(*m);
    Drag(WindowPoint(v(), c), {});
    EXPECT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(MaxDiff(AllPoints(*m), withLine), 0);
    EXPECT_EQ(w.History().GetUndoDepth(), depth);
    EXPECT_EQ(v().GetToolMode(), 54);
    // The anchor piece itself, and a click on no piece.
    Drag(WindowPoint(v(), anchor.at), {});
    Drag(OffPieces(), {});
    EXPECT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(v().GetToolMode(), 54);
    (void)before;
}

TEST_F(PatAlign2Points, TheAnchorPieceShowsNoEndSquares) {
    // The dark pixels around an end of a line of piece 1, with piece 1 as the anchor and without.
    const qorb::Pnt3 e = view2dtest::WindowOf(v(), anchor.at);
    auto dark = [&](const view2dtest::Frame& f) {
        int n = 0;
        for (int y = int(e.y) - 6; y <= int(e.y) + 6; ++y)
            for (int x = int(e.x) - 6; x <= int(e.x) + 6; ++x) n += (f.At(x, y) & 0xFF) < 60;
        return n;
    };
    const int asAnchor = dark(view2dtest::RenderAndRead(v(), "align2_anchor"));
    v().alignPiece = 2;
    const int other = dark(view2dtest::RenderAndRead(v(), "align2_other"));
    EXPECT_GT(other, asAnchor + 4);
    v().toolMode = -1;
    EXPECT_EQ(dark(view2dtest::RenderAndRead(v())), asAnchor);
}

} // namespace

namespace {

TEST_F(PatPieceMove, SnapsChooseTheClickedPointsAndTheCentreFollowsMoves) {
    Select({1});
    const qorb::CToyMesh& piece = *m->GetUnwrappedMesh(1);
    // The first control point of the piece's first non-allowance line, a few pixels off.
    int s = 0;
    while (piece.IsSeamBoundarySpl(s)) ++s;
    const qorb::Pnt3 key = piece.GetSplineVarray()[size_t(s)].GetCtrlPointArr()[0];
    const QPoint near = WindowPoint(v(), key) + QPoint(2, -1);
    // Mode 27 before a centre: a move over a line of the piece snaps; the click takes the snap point.
    v().toolMode = 27;
    w.Mouse(QEvent::MouseMove, Qt::NoButton, near, Qt::NoButton);
    ASSERT_TRUE(v().snapFlag);
    EXPECT_TRUE(v().snapCtlPntFlag);
    const qorb::Pnt3 snapped = v().snapPoint;
    EXPECT_GT((snapped - ModelAt(v(), near)).GetLength(), 1e-6);
    Drag(near, {});
    EXPECT_NEAR((v().rotateCentre - snapped).GetLength(), 0, 1e-12);
    // An Alt and right-button drag carries the centre along; so does an arrow key.
    const qorb::Pnt3 c0 = v().rotateCentre;
    w.Key(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    Drag(QPoint(200, 200), {QPoint(201, 200), QPoint(231, 180)}, Qt::RightButton);
    w.Key(QEvent::KeyRelease, Qt::Key_Alt);
    const qorb::Pnt3 d = ModelAt(v(), QPoint(231, 180)) - ModelAt(v(), QPoint(201, 200));
    EXPECT_NEAR((v().rotateCentre - (c0 + d)).GetLength(), 0, 1e-9);
    w.Press(Qt::Key_Left);
    const qorb::Pnt3 px = ModelAt(v(), QPoint(1, 0)) - ModelAt(v(), QPoint(0, 0));
    EXPECT_NEAR((v().rotateCentre - (c0 + d - px)).GetLength(), 0, 1e-9);
    // The axis tools snap to a key point under the cursor while the document's snap is on.
    const qorb::Pnt3 key2 = piece.GetSplineVarray()[size_t(s)].GetCtrlPointArr()[0];
    v().toolMode = 34;
    w.Mouse(QEvent::MouseMove, Qt::NoButton, WindowPoint(v(), key2) + QPoint(1, 1), Qt::NoButton);
    EXPECT_TRUE(v().snapFlag && v().snapCtlPntFlag);
    w.doc.State().m_bSnap = false;
    w.Mouse(QEvent::MouseMove, Qt::NoButton, WindowPoint(v(), key2) + QPoint(1, 1), Qt::NoButton);
    EXPECT_FALSE(v().snapFlag);
}

} // namespace
