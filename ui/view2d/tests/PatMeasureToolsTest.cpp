// The 2D view's measuring tools driven by real Qt clicks and moves on the sample's pieces: distance,
// angles, area and the ruler, with their right clicks, in centimetre, millimetre and inch at the mesh
// scales 1 and 2. Expected values come from numpy and shapely (GEOS) on the same points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "PatMeasureFixture.h"
#include "PatViewFrame.h"
#include "PatViewWindow.h"
#include "TestValues.h"
#include "core/geometry/tests/Shapely.h"
#include "model/ZModel.h"
#include "ui/view2d/PatMeasureUnits.h"

using view2dtest::PatViewWindow;
using view2dtest::WindowOf;
using view2dtest::SetUnit;

namespace {

std::vector<std::string> Oracle(const std::string& script, const std::string& input) {
    std::string out;
    EXPECT_TRUE(geomtest::RunShapely(script, input, out)) << "python oracle failed";
    std::vector<std::string> lines;
    std::istringstream is(out);
    for (std::string l; std::getline(is, l);) lines.push_back(l);
    return lines;
}

std::string Text(const CString& s) { return std::string(s.GetString()); }

struct PatMeasureTools : ::testing::Test {
    PatViewWindow w;
    CPatView& v = *w.view;
    void SetUp() override {
        if (!std::filesystem::exists(view2dtest::SamplePath())) GTEST_SKIP() << "no sample design";
        ASSERT_TRUE(w.Open());
        for (int i = 0; i < w.Model()->GetUnwrappedMeshSize() - 1; ++i) w.doc.State().m_EditPieces.push_back(i);
        v.ZoomAll();
        w.doc.precision = 2;
        w.doc.State().m_bSnap = false;
    }
    void Move(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        w.Mouse(QEvent::MouseMove, Qt::NoButton, p, Qt::NoButton, mods);
    }
    void Click(QPoint p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        Move(p, mods);
        w.Mouse(QEvent::MouseButtonPress, b, p, b, mods);
        w.Mouse(QEvent::MouseButtonRelease, b, p, Qt::NoButton, mods);
    }
    qorb::Pnt3 ModelOf(QPoint p) {
        Cgl& gl = v.GetGL();
        gl.BeginScene();
        v.SetProjection();
        qorb::Pnt3 m = gl.Conv2Dto3D(p.x(), p.y(), qorb::Pnt3(0, 0, 0));
        gl.EndScene();
        m.z = 0;
        return m;
    }
    double Factor() const {
        return w.doc.State().m_LengthFactor * w.doc.State().m_UnitFactor / w.doc.GetMeshScale();
    }
};

// numpy's distance and angle of the points, written as the view writes them at precision 2.
constexpr const char* kNumpyPoints = R"(
import sys, numpy as np
out = []
for line in open(sys.argv[1]):
    f = line.split()
    if not f: continue
    kind, v = f[0], np.array([float(x) for x in f[1:]])
    if kind == 'dist':
        out.append('%.2f ' % (np.linalg.norm(v[2:4] - v[0:2]) * v[4]))
    elif kind == 'angle':
        a, b, c = v[0:2], v[2:4], v[4:6]
        u, w = a - b, c - b
        cos = np.dot(u, w) / np.linalg.norm(u) / np.linalg.norm(w)
        out.append('%.2f ' % np.degrees(np.arccos(np.clip(cos, -1, 1))))
    elif kind == 'ruler':
        d = v[2:4] - v[0:2]
        ang = np.arctan2(d[1], d[0]) % np.pi
        out.append('%.9f %.9f %.9f %.9f' % (np.hypot(*d) / v[4], abs(d[0]) / v[4], abs(d[1]) / v[4], ang))
        out.append('%.2f ' % (np.hypot(*d) / v[4] / v[5]))
open(sys.argv[2], 'w').write('\n'.join(out) + '\n')
)";

TEST_F(PatMeasureTools, TwoPointDistanceInEachUnitAtMeshScalesOneAndTwo) {
    const QPoint a(90, 140), b(330, 275);
    std::ostringstream in;
    std::vector<std::string> got;
    for (double scale : {1.0, 2.0})
        for (int unit : {0, 1, 2}) {
            w.doc.State().SetMeshScale(scale);
            SetUnit(w.doc, unit);
            // The tool's command: pressed while it runs it ends the tool, pressed again it starts afresh.
            if (v.toolMode == 8) v.InitMeasure2PntDistance();
            ASSERT_EQ(v.toolMode, -1);
            v.InitMeasure2PntDistance();
            ASSERT_EQ(v.toolMode, 8);
            ASSERT_FALSE(v.measurePointSet[0]);
            Click(a);
            Move(b);  // the distance follows the cursor
            const std::string live = Text(v.measureText);
            Click(b);
            EXPECT_TRUE(v.measurePointSet[0] && v.measurePointSet[1]);
            EXPECT_EQ(Text(v.measureText), live) << "the click keeps the distance the move showed";
            const qorb::Pnt3 pa = ModelOf(a), pb = ModelOf(b);
            EXPECT_NEAR((v.measure.points[0] - pa).GetLength(), 0, 1e-9);
            EXPECT_NEAR((v.measure.points[1] - pb).GetLength(), 0, 1e-9);
            in.precision(17);
            in << "dist " << pa.x << " " << pa.y << " " << pb.x << " " << pb.y << " " << Factor() << "\n";
            got.push_back(Text(v.measureText));
            // The label stands at the second point.
            EXPECT_NEAR(v.measureTextLabel.GetPosition().x, pb.x, 1e-9);
            EXPECT_NEAR(v.measureTextLabel.GetPosition().y, pb.y, 1e-9);
        }
    const std::vector<std::string> want = Oracle(kNumpyPoints, in.str());
    ASSERT_EQ(want.size(), got.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], want[i]) << i;
    // A third click starts a new measurement from its point.
    Click(QPoint(200, 200));
    EXPECT_TRUE(v.measurePointSet[0]);
    EXPECT_FALSE(v.measurePointSet[1]);
    EXPECT_NEAR((v.measure.points[0] - ModelOf(QPoint(200, 200))).GetLength(), 0, 1e-9);
}

TEST_F(PatMeasureTools, ThreeClicksAtOnePointShowNoDistance) {
    v.toolMode = 8;
    const QPoint p(200, 220);
    for (int i = 0; i < 3; ++i) {
        Click(p);
        EXPECT_TRUE(v.measurePointSet[0]) << i;
        EXPECT_FALSE(v.measurePointSet[1] || v.measure.pointValid[1]) << i;
        EXPECT_TRUE(v.measureText.IsEmpty()) << i;
    }
    EXPECT_FALSE(w.view->GetEditEngine().ComputeDisOf2Points(v.measure.points, v.measure.pointValid, v.measureText));
}

TEST_F(PatMeasureTools, AngleOfThreePointsInDegrees) {
    v.toolMode = 10;
    const QPoint a(80, 300), b(240, 320), c(300, 120);
    Click(a);
    Click(b);
    Move(c);
    const std::string live = Text(v.measureText);
    Click(c);
    EXPECT_TRUE(v.measurePointSet[0] && v.measurePointSet[1] && v.measurePointSet[2]);
    std::ostringstream in;
    in.precision(17);
    const qorb::Pnt3 pa = ModelOf(a), pb = ModelOf(b), pc = ModelOf(c);
    in << "angle " << pa.x << " " << pa.y << " " << pb.x << " " << pb.y << " " << pc.x << " " << pc.y << "\n";
    const std::vector<std::string> want = Oracle(kNumpyPoints, in.str());
    ASSERT_EQ(want.size(), 1u);
    EXPECT_EQ(live, want[0]);
    EXPECT_EQ(Text(v.measureText), want[0]);
    EXPECT_NEAR(v.measureTextLabel.GetPosition().x, pc.x, 1e-9);
    EXPECT_NEAR(v.measureTextLabel.GetPosition().y, pc.y, 1e-9);
    // A point on the one before is refused.
    v.Freeze2DMeasurement();
    Click(a);
    Click(a);
    EXPECT_FALSE(v.measurePointSet[1]);
}

TEST_F(PatMeasureTools, RightClicksStepBackOrEndTheTool) {
    const QPoint a(100, 100), b(300, 300);
    // Two points: one right click goes back to the first, the next to none, the next ends the tool.
    v.toolMode = 8;
    Click(a);
    Click(b);
    Click(QPoint(250, 250), Qt::RightButton);
    EXPECT_EQ(v.toolMode, 8);
    EXPECT_TRUE(v.measurePointSet[0] && !v.measurePointSet[1]);
    EXPECT_NEAR((v.measure.points[1] - v.measure.points[0]).GetLength(), 0, 1e-12);
    EXPECT_TRUE(v.measureText.IsEmpty());
    Click(QPoint(250, 250), Qt::RightButton);
    EXPECT_EQ(v.toolMode, 8);
    EXPECT_FALSE(v.measurePointSet[0] || v.measurePointSet[1]);
    EXPECT_NEAR((v.measure.points[0] - ModelOf(QPoint(250, 250))).GetLength(), 0, 1e-9);
    Click(QPoint(250, 250), Qt::RightButton);
    EXPECT_EQ(v.toolMode, -1);

    // Three points: the right click ends the tool and the measurement.
    v.toolMode = 10;
    Click(a);
    Click(b);
    Click(QPoint(120, 300));
    Click(a, Qt::RightButton);
    EXPECT_EQ(v.toolMode, -1);
    EXPECT_FALSE(v.measurePointSet[0] || v.measureShown);
    // Two points: back to the first, the cursor as the moving second.
    v.toolMode = 10;
    Click(a);
    Click(b);
    Click(QPoint(50, 60), Qt::RightButton);
    EXPECT_EQ(v.toolMode, 10);
    EXPECT_TRUE(v.measurePointSet[0] && !v.measurePointSet[1] && v.measure.pointValid[1]);
    EXPECT_NEAR((v.measure.points[1] - ModelOf(QPoint(50, 60))).GetLength(), 0, 1e-9);
    // One point: the measurement goes, the tool stays.
    Click(QPoint(50, 60), Qt::RightButton);
    EXPECT_EQ(v.toolMode, 10);
    EXPECT_FALSE(v.measurePointSet[0]);

    // Line lengths and area end at once.
    for (int mode : {12, 13}) {
        v.toolMode = mode;
        v.measureShown = true;
        Click(a, Qt::RightButton);
        EXPECT_EQ(v.toolMode, -1) << mode;
        EXPECT_FALSE(v.measureShown) << mode;
    }
}

TEST_F(PatMeasureTools, AngleOfTwoSegmentsAtTheirVertex) {
    CPatEditEngine& e = v.GetEditEngine();
    using P = qorb::Pnt3;
    const struct {
        P a[2], b[2];
        const char* text;
        P vertex;
    } rows[] = {
        // A corner: the arms meet at their first ends.
        {{P(0, 0, 0), P(10, 0, 0)}, {P(0, 0, 0), P(0, 5, 0)}, "90.00 ", P(0, 0, 0)},
        // Turned the other way round: still the nearest ends, the vertex where the lines cross.
        {{P(10, 0, 0), P(1, 0, 0)}, {P(0, 7, 0), P(0, 1, 0)}, "90.00 ", P(0, 0, 0)},
        // 60 degrees with arms that do not quite touch.
        {{P(0, 0, 0), P(4, 0, 0)}, {P(0.5, 0.5 * std::sqrt(3.0), 0), P(2, 2 * std::sqrt(3.0), 0)}, "60.00 ", P(0, 0, 0)},
        // A straight joint: parallel arms; the vertex is where they meet, not an arm's far end.
        {{P(-5, 2, 0), P(0, 2, 0)}, {P(0, 2, 0), P(7, 2, 0)}, "180.00 ", P(0, 2, 0)},
        // Folded back onto itself.
        {{P(3, 3, 0), P(0, 0, 0)}, {P(0, 0, 0), P(6, 6, 0)}, "0.00 ", P(0, 0, 0)},
    };
    for (const auto& r : rows) {
        CString text;
        P out[3];
        EXPECT_TRUE(e.ComputeAngleOf2Segments(r.a, r.b, text, out));
        EXPECT_EQ(Text(text), r.text);
        EXPECT_NEAR((out[1] - r.vertex).GetLength(), 0, 1e-9) << r.text;
        const P mean = (r.a[0] + r.a[1] + r.b[0] + r.b[1]) / 4.0;
        EXPECT_NEAR((v.measureTextLabel.GetPosition() - mean).GetLength(), 0, 1e-12);
    }
    // The vertex of two crossing lines, against numpy's solve.
    const P a[2] = {P(1, 1, 0), P(9, 3, 0)}, b[2] = {P(2, 0.2, 0), P(4, 8, 0)};
    CString text;
    P out[3];
    e.ComputeAngleOf2Segments(a, b, text, out);
    const std::vector<std::string> x = Oracle(R"(
import sys, numpy as np
A = np.array([[8, -2], [2, -7.8]]); r = np.linalg.solve(A, [1, -0.8])
p = np.array([1, 1]) + r[0] * np.array([8, 2])
open(sys.argv[2], 'w').write('%.12f %.12f\n' % tuple(p))
)",
                                              "");
    ASSERT_EQ(x.size(), 1u);
    double px = 0, py = 0;
    std::istringstream(x[0]) >> px >> py;
    EXPECT_NEAR(out[1].x, px, 1e-9);
    EXPECT_NEAR(out[1].y, py, 1e-9);
    EXPECT_NEAR((out[0] - a[1]).GetLength() + (out[2] - b[1]).GetLength(), 0, 1e-12) << "the far ends";
}

// The union of the piece's flattened triangles, by shapely, in the square of the display unit.
constexpr const char* kShapelyArea = R"(
import sys
from shapely.geometry import Polygon
from shapely.ops import unary_union
out = []
for line in open(sys.argv[1]):
    f = [float(x) for x in line.split()]
    k = f[0]; t = f[1:]
    tris = [Polygon([(t[i], t[i+1]), (t[i+2], t[i+3]), (t[i+4], t[i+5])]) for i in range(0, len(t), 6)]
    out.append('%.2f ' % (unary_union([p for p in tris if p.area > 0]).area * k * k))
open(sys.argv[2], 'w').write('\n'.join(out) + '\n')
)";

TEST_F(PatMeasureTools, AreaOfEachPieceByAClickInsideIt) {
    qorb::ZModel& m = *w.Model();
    const int count = m.GetUnwrappedMeshSize() - 1;
    ASSERT_GT(count, 1);
    std::ostringstream in;
    in.precision(17);
    std::vector<std::string> got;
    const struct {
        int unit;
        double scale;
    } cases[] = {{0, 1.0}, {1, 1.0}, {2, 1.0}, {0, 2.0}, {1, 2.0}, {2, 2.0}};
    for (const auto& c : cases) {
        SetUnit(w.doc, c.unit);
        w.doc.State().SetMeshScale(c.scale);
        v.toolMode = 13;
        for (int i = 0; i < count; ++i) {
            const qorb::CToyMesh& p = *m.GetUnwrappedMesh(i);
            // A face centroid that picks this piece.
            QPoint at(-1, -1);
            for (int f = 0; f < p.GetFSize() && at.x() < 0; f += 5) {
                qorb::Pnt3 cen(0, 0, 0);
                for (int k = 0; k < 3; ++k) cen = cen + p.GetV(p.GetF(f).GetIndex(k)).Co2d() * (1.0 / 3);
                const qorb::Pnt3 s = WindowOf(v, qorb::Pnt3(cen.x, cen.y, 0));
                const QPoint q(int(std::floor(s.x)), int(std::floor(s.y)));
                if (v.GetEditEngine().PickPiece(CPoint(q.x(), q.y()), false) == i) at = q;
            }
            ASSERT_GE(at.x(), 0) << "no pixel picks piece " << i;
            Click(at);
            EXPECT_EQ(m.GetSelUnwrappedMeshIdx(), i);
            ASSERT_EQ(m.GetSelUnwrappedMeshIdxArr().size(), 1u);
            EXPECT_TRUE(v.measureShown);
            EXPECT_NEAR((v.measure.linePoints[0] - ModelOf(at)).GetLength(), 0, 1e-9);
            got.push_back(Text(v.measureText));
            in << Factor();
            for (int f = 0; f < p.GetFSize(); ++f)
                for (int k = 0; k < 3; ++k) {
                    const qorb::Pnt3& q = p.GetV(p.GetF(f).GetIndex(k)).Co2d();
                    in << " " << q.x << " " << q.y;
                }
            in << "\n";
        }
    }
    const std::vector<std::string> want = Oracle(kShapelyArea, in.str());
    ASSERT_EQ(want.size(), got.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], want[i]) << i;
    // A click beside every piece: no piece, nothing shown.
    Click(QPoint(2, 2));
    EXPECT_FALSE(v.measureShown);
    EXPECT_EQ(m.GetSelUnwrappedMeshIdx(), -1);
    EXPECT_TRUE(m.GetSelUnwrappedMeshIdxArr().empty());
}

TEST_F(PatMeasureTools, APieceOfTenThousandSquareMillimetresShowsOneHundredSquareCentimetres) {
    SetUnit(w.doc, 0);
    qorb::CToyMesh& p = *w.Model()->GetUnwrappedMesh(0);
    const double s = std::sqrt(10000.0 / p.Get2DArea());
    for (int k = 0; k < p.GetVSize(); ++k) p.GetV(k).Co2d() = p.GetV(k).Co2d() * s;
    v.ZoomAll();
    v.toolMode = 13;
    qorb::Pnt3 cen(0, 0, 0);
    for (int k = 0; k < 3; ++k) cen = cen + p.GetV(p.GetF(0).GetIndex(k)).Co2d() * (1.0 / 3);
    const qorb::Pnt3 at = WindowOf(v, cen);
    Click(QPoint(int(at.x), int(at.y)));
    ASSERT_EQ(w.Model()->GetSelUnwrappedMeshIdx(), 0);
    EXPECT_EQ(Text(v.measureText), "100.00 ");
    // A square of 100 x 100 mm, a piece of two triangles, in every unit.
    qorb::ZModel& m = *w.Model();
    auto* square = new qorb::CToyMesh;
    for (const qorb::Pnt3& q : {qorb::Pnt3(0, 0, 0), qorb::Pnt3(100, 0, 0), qorb::Pnt3(100, 100, 0), qorb::Pnt3(0, 100, 0)}) {
        qorb::ZVert zv;
        zv.Co3d() = zv.Co2d() = q;
        square->SetV(zv);
    }
    qorb::ZFace f0, f1;
    f0.SetVertex(0, 1, 2);
    f1.SetVertex(0, 2, 3);
    square->SetF(f0);
    square->SetF(f1);
    square->CreateEdgeInfoOfMesh();
    square->ComputeNormals(false, true);
    square->m_MeshId = m.GetNewMeshId();
    square->m_bUnwrapped = true;
    const int index = m.GetUnwrappedMeshSize() - 1;
    m.InsertOneUnwrappedMesh(index, square);
    w.doc.State().m_EditPieces.push_back(index);
    v.ZoomInRegion(qorb::Pnt3(-20, -20, 0), qorb::Pnt3(120, 120, 0));
    const qorb::Pnt3 inside = WindowOf(v, qorb::Pnt3(70, 30, 0));
    const struct {
        int unit;
        const char* text;
    } rows[] = {{0, "100.00 "}, {1, "10000.00 "}, {2, "15.50 "}};
    for (const auto& r : rows) {
        SetUnit(w.doc, r.unit);
        Click(QPoint(int(inside.x), int(inside.y)));
        ASSERT_EQ(m.GetSelUnwrappedMeshIdx(), index);
        EXPECT_EQ(Text(v.measureText), r.text) << r.unit;
    }
}

TEST_F(PatMeasureTools, RulerValuesRightClicksAndAlt) {
    const QPoint a(120, 380), b(360, 150);
    std::ostringstream in;
    in.precision(17);
    std::vector<std::vector<double>> gotValues;
    std::vector<std::string> gotText;
    for (double scale : {1.0, 2.0})
        for (int unit : {0, 1, 2}) {
            w.doc.State().SetMeshScale(scale);
            SetUnit(w.doc, unit);
            if (v.toolMode == 30) v.InitMeasureRuler();
            v.InitMeasureRuler();
            ASSERT_EQ(v.toolMode, 30);
            ASSERT_EQ(v.rulerState, 0);
            Click(a);
            EXPECT_EQ(v.rulerState, 1);
            Move(b);
            EXPECT_TRUE(v.measure.linePointSet[1]) << "the second end follows the cursor";
            EXPECT_TRUE(v.measureText.IsEmpty());
            Click(b);
            EXPECT_EQ(v.rulerState, 2);
            EXPECT_TRUE(v.measure.rulerComplete && v.measureShown);
            qorb::cvector<double> values;
            v.SetRulerMeasureValue(values);
            ASSERT_EQ(values.size(), 4u);
            gotValues.push_back(std::vector<double>(values.begin(), values.end()));
            gotText.push_back(Text(v.measureText));
            const qorb::Pnt3 p0 = v.measure.linePoints[0], p1 = v.measure.linePoints[1];
            EXPECT_NEAR(p0.x, ModelOf(a).x, 1e-6);
            EXPECT_NEAR(p1.y, ModelOf(b).y, 1e-6);
            in << "ruler " << p0.x << " " << p0.y << " " << p1.x << " " << p1.y << " " << scale << " "
               << w.doc.GetUnitScale() << "\n";
        }
    const std::vector<std::string> want = Oracle(kNumpyPoints, in.str());
    ASSERT_EQ(want.size(), 2 * gotText.size());
    for (size_t i = 0; i < gotText.size(); ++i) {
        std::istringstream is(want[2 * i]);
        for (int k = 0; k < 4; ++k) {
            double x = 0;
            is >> x;
            EXPECT_NEAR(gotValues[i][size_t(k)], x, 1e-7) << i << " value " << k;
        }
        EXPECT_EQ(gotText[i], want[2 * i + 1]) << i;
    }
    // Right clicks: back to one point, to none, then the tool ends.
    Click(a, Qt::RightButton);
    EXPECT_EQ(v.rulerState, 1);
    EXPECT_TRUE(v.measure.linePointSet[0] && !v.measure.linePointSet[1]);
    Click(a, Qt::RightButton);
    EXPECT_EQ(v.rulerState, 0);
    EXPECT_FALSE(v.measure.linePointSet[0] || v.measure.linePointSet[1]);
    Click(a, Qt::RightButton);
    EXPECT_EQ(v.toolMode, -1);
    // Alt on a move starts the ruler again from no point.
    v.toolMode = 30;
    Click(a);
    w.Key(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    Move(b, Qt::AltModifier);
    w.Key(QEvent::KeyRelease, Qt::Key_Alt);
    EXPECT_EQ(v.rulerState, 0);
    EXPECT_FALSE(v.measure.linePointSet[0] || v.measure.linePointSet[1]);
}

TEST_F(PatMeasureTools, RulerDirectionStaysInZeroToPi) {
    using P = qorb::Pnt3;
    const struct {
        P a, b;
        double angle;
    } rows[] = {
        {P(0, 0, 0), P(10, 0, 0), 0},
        {P(0, 0, 0), P(0, 10, 0), M_PI / 2},
        {P(0, 0, 0), P(0, -10, 0), M_PI / 2},
        {P(0, 0, 0), P(-10, -10, 0), M_PI / 4},
        {P(0, 0, 0), P(10, -10, 0), 3 * M_PI / 4},
    };
    for (const auto& r : rows) {
        v.measure.linePoints[0] = r.a;
        v.measure.linePoints[1] = r.b;
        qorb::cvector<double> values;
        v.SetRulerMeasureValue(values);
        ASSERT_EQ(values.size(), 4u);
        EXPECT_NEAR(values[3], r.angle, 1e-9) << r.b.x << "," << r.b.y;
        EXPECT_GE(values[3], 0.0);
        EXPECT_LE(values[3], M_PI);
    }
}

} // namespace

using view2dtest::kShapelyLength;
using view2dtest::PutLine;

TEST_F(PatMeasureTools, SeamsOfTwoPiecesShowBothLengths) {
    qorb::ZModel& m = *w.Model();
    view2dtest::SeamFixture sewn(m);
    CPatEditEngine& e = v.GetEditEngine();
    const qorb::Pnt3 click(1, 2, 0);
    const int partner[8] = {-1, -1, -1, -1, 5, 4, 7, 6};
    for (double scale : {1.0, 2.0})
        for (int unit : {0, 1, 2}) {
            SetUnit(w.doc, unit);
            w.doc.State().SetMeshScale(scale);
            std::ostringstream in;
            in.precision(17);
            std::vector<std::string> got;
            for (int i = 4; i <= 7; ++i) {
                qorb::cvector<_LineLengthInfo> records;
                ASSERT_TRUE(e.CollectSeamLengthInfos(i, 0, click, records)) << i;
                ASSERT_EQ(records.size(), 2u) << "piece " << i << " with its partner";
                EXPECT_EQ(records[0].pieceIndex, i);
                EXPECT_EQ(records[1].pieceIndex, partner[i]);
                EXPECT_NEAR((records[0].position - click).GetLength(), 0, 1e-12) << "the clicked line's label at the click";
                EXPECT_EQ(records[1].segments.size(), m.GetUnwrappedMesh(partner[i])->GetLine(0).segments.size());
                for (const _LineLengthInfo& r : records) {
                    got.push_back(Text(r.text));
                    PutLine(in, *m.GetUnwrappedMesh(r.pieceIndex), 0, Factor());
                }
            }
            const std::vector<std::string> want = Oracle(kShapelyLength, in.str());
            ASSERT_EQ(want.size(), got.size());
            for (size_t k = 0; k < got.size(); ++k)
                EXPECT_EQ(got[k], want[k]) << "scale " << scale << " unit " << unit << " record " << k;
        }
    // A line elsewhere on the model under the same cut line is no partner.
    sewn.Sew(6, sewn.CutLine(4));
    qorb::cvector<_LineLengthInfo> records;
    ASSERT_TRUE(e.CollectSeamLengthInfos(4, 0, click, records));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].pieceIndex, 5);
    // A line that follows no cut line has no partner search.
    m.GetUnwrappedMesh(0)->GetLine(0).clineId = -1;
    EXPECT_FALSE(e.CollectSeamLengthInfos(0, 0, click, records));
    EXPECT_TRUE(records.empty());
    // Bad indices.
    EXPECT_FALSE(e.CollectSeamLengthInfos(m.GetUnwrappedMeshSize() - 1, 0, click, records));
    EXPECT_FALSE(e.CollectSeamLengthInfos(4, 7, click, records));
    EXPECT_FALSE(e.CollectSeamLengthInfos(-1, 0, click, records));
}

TEST_F(PatMeasureTools, APartnerLongerByATenthOfTheAverageEdgeShowsOnlyItsOwnLength) {
    qorb::ZModel& m = *w.Model();
    view2dtest::SeamFixture sewn(m);
    CPatEditEngine& e = v.GetEditEngine();
    const double edge = e.ModelAverageEdge();
    ASSERT_GT(edge, 0);
    // The partner's run made longer at its last vertex, away from the one before (its last edges are
    // shorter than the change).
    qorb::CToyMesh& p5 = *m.GetUnwrappedMesh(5);
    const qorb::cvector<int>& chain = p5.m_ClineInfo2D[0].vertexIds;
    qorb::Pnt3& last = p5.GetV(chain[chain.size() - 1]).Co3d();
    const qorb::Pnt3 before = p5.GetV(chain[chain.size() - 2]).Co3d(), original = last;
    const double seg = (last - before).GetLength();
    for (double cut : {0.09, 0.11}) {
        last = original + (original - before) * (cut * edge / seg);
        qorb::cvector<_LineLengthInfo> records;
        ASSERT_TRUE(e.CollectSeamLengthInfos(4, 0, qorb::Pnt3(0, 0, 0), records));
        EXPECT_EQ(records.size(), cut < 0.1 ? 2u : 1u) << cut;
        EXPECT_EQ(records[0].pieceIndex, 4);
    }
    last = original;
    // With Shift held, no partners are searched.
    v.shiftDown = true;
    qorb::cvector<_LineLengthInfo> records;
    EXPECT_FALSE(e.CollectSeamLengthInfos(4, 0, qorb::Pnt3(0, 0, 0), records));
    EXPECT_TRUE(records.empty());
}

TEST_F(PatMeasureTools, LengthRecordsOfLinesAndOfAGroup) {
    qorb::ZModel& m = *w.Model();
    CPatEditEngine& e = v.GetEditEngine();
    qorb::CToyMesh* p = m.GetUnwrappedMesh(0);
    qorb::cvector<int> lines;
    lines.push_back(0);
    lines.push_back(2);
    qorb::cvector<qorb::Pnt4> segs;
    CString text;
    qorb::Pnt3 at;
    ASSERT_TRUE(e.MakeLineLengthInfo(p, lines, segs, text, at));
    EXPECT_EQ(segs.size(), p->GetLine(0).segments.size() + p->GetLine(2).segments.size());
    const std::string sum = Text(text);
    segs.clear();
    ASSERT_TRUE(e.MakeGroupLengthInfo(p, lines, segs, text, at));
    const std::string pair = Text(text);
    std::ostringstream in;
    in.precision(17);
    PutLine(in, *p, 0, Factor());
    PutLine(in, *p, 2, Factor());
    const std::vector<std::string> want = Oracle(kShapelyLength, in.str());
    ASSERT_EQ(want.size(), 2u);
    // The group shows its first and last line's lengths, "a/b ".
    EXPECT_EQ(pair, want[0].substr(0, want[0].size() - 1) + "/" + want[1]);
    EXPECT_NEAR(std::stod(sum), std::stod(want[0]) + std::stod(want[1]), 0.011);
    // The label lies at the run's mean height, a tenth of the average edge to the right of it.
    EXPECT_EQ(at.z, 0.0);
    // A bad index refuses and leaves the text as it was.
    lines.push_back(99);
    text = "kept";
    EXPECT_FALSE(e.MakeLineLengthInfo(p, lines, segs, text, at));
    EXPECT_FALSE(e.MakeGroupLengthInfo(p, lines, segs, text, at));
    EXPECT_FALSE(e.CollectLineSegments(p, lines, segs));
    EXPECT_EQ(Text(text), "kept");
    qorb::cvector<int> none;
    qorb::cvector<qorb::Pnt4> out;
    EXPECT_FALSE(e.CollectLineSegments(p, none, out));
}

namespace {

// The window pixel of a model point.
QPoint PixelOf(CPatView& v, const qorb::Pnt3& p) {
    const qorb::Pnt3 s = WindowOf(v, qorb::Pnt3(p.x, p.y, 0));
    return QPoint(int(std::lround(s.x)), int(std::lround(s.y)));
}

// The middle of segment k of a line.
qorb::Pnt3 SegmentMiddle(const qorb::CToyMesh& p, int line, int k) {
    const qorb::Pnt4& s = p.GetLine(line).segments[k];
    return qorb::Pnt3((s.x + s.z) / 2, (s.y + s.w) / 2, 0);
}

} // namespace

TEST_F(PatMeasureTools, LineLengthsWithPartnersAndShiftGathering) {
    qorb::ZModel& m = *w.Model();
    view2dtest::SeamFixture sewn(m);
    v.toolMode = 12;
    Click(PixelOf(v, SegmentMiddle(*m.GetUnwrappedMesh(4), 0, 10)));
    EXPECT_EQ(m.GetSelUnwrappedMeshIdx(), 4);
    ASSERT_EQ(v.selLines.size(), 1u);
    EXPECT_EQ(v.selLines[0], 0);
    ASSERT_EQ(v.lengthRecords.size(), 2u) << "the ear with its sewn partner";
    EXPECT_EQ(v.lengthRecords[1].pieceIndex, 5);
    EXPECT_TRUE(v.measureShown);
    const std::string own = Text(v.measureText);
    // Shift gathers the other ear's outline: the sum, and the partners' labels go.
    v.shiftDown = true;
    Click(PixelOf(v, SegmentMiddle(*m.GetUnwrappedMesh(5), 0, 10)));
    ASSERT_EQ(v.sel2DInfo.lineIndices.size(), 2u);
    EXPECT_EQ(v.sel2DInfo.pieceIndices[1], 5);
    EXPECT_TRUE(v.lengthRecords.empty());
    const std::string both = Text(v.measureText);
    // The same line again stays once.
    Click(PixelOf(v, SegmentMiddle(*m.GetUnwrappedMesh(5), 0, int(m.GetUnwrappedMesh(5)->GetLine(0).segments.size()) / 2)));
    EXPECT_EQ(v.sel2DInfo.lineIndices.size(), 2u);
    EXPECT_EQ(Text(v.measureText), both);
    EXPECT_EQ(v.measure.segments.size(),
              m.GetUnwrappedMesh(4)->GetLine(0).segments.size() + m.GetUnwrappedMesh(5)->GetLine(0).segments.size());
    std::ostringstream in;
    in.precision(17);
    PutLine(in, *m.GetUnwrappedMesh(4), 0, Factor());
    PutLine(in, *m.GetUnwrappedMesh(5), 0, Factor());
    const std::vector<std::string> want = Oracle(kShapelyLength, in.str());
    ASSERT_EQ(want.size(), 2u);
    EXPECT_EQ(own, want[0]);
    EXPECT_NEAR(std::stod(both), std::stod(want[0]) + std::stod(want[1]), 0.011);
    // Nothing under the cursor: no piece, nothing measured.
    v.shiftDown = false;
    EXPECT_FALSE(v.MeasureSplLenOnLBDown(CPoint(2, 498)));
}

namespace {

// The largest gap between a record's segments and a piece line's.
double SegmentGap(const qorb::cvector<qorb::Pnt4>& a, const qorb::cvector<qorb::Pnt4>& b) {
    if (a.size() != b.size()) return 1e300;
    double gap = 0;
    for (size_t k = 0; k < a.size(); ++k)
        gap = std::max({gap, std::fabs(a[k].x - b[k].x), std::fabs(a[k].y - b[k].y), std::fabs(a[k].z - b[k].z),
                        std::fabs(a[k].w - b[k].w)});
    return gap;
}

// Where a point lies on its piece: its distances to three of the piece's vertices, and on which
// side of the first two it is (a rigid move keeps all four).
std::vector<double> PlaceOn(const qorb::CToyMesh& p, const qorb::Pnt3& q) {
    const int n = p.GetVSize();
    const qorb::Pnt3 a = p.GetV(0).Co2d(), b = p.GetV(n / 3).Co2d(), c = p.GetV(2 * n / 3).Co2d();
    auto d = [&](const qorb::Pnt3& v) { return std::hypot(q.x - v.x, q.y - v.y); };
    return {d(a), d(b), d(c), (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x) > 0 ? 1.0 : -1.0};
}

} // namespace

TEST_F(PatMeasureTools, LengthRecordsGoWithTheirPiecesWhenMovedOrTurned) {
    qorb::ZModel& m = *w.Model();
    view2dtest::SeamFixture sewn(m);
    v.toolMode = 12;
    Click(PixelOf(v, SegmentMiddle(*m.GetUnwrappedMesh(4), 0, 10)));
    ASSERT_EQ(v.lengthRecords.size(), 2u);
    ASSERT_EQ(v.lengthRecords[1].pieceIndex, 5);
    qorb::CToyMesh &ear4 = *m.GetUnwrappedMesh(4), &ear5 = *m.GetUnwrappedMesh(5);
    auto drag = [&](QPoint from, std::vector<QPoint> path, Qt::MouseButton b) {
        w.Key(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
        w.Mouse(QEvent::MouseButtonPress, b, from, b, Qt::AltModifier);
        for (QPoint p : path) w.Mouse(QEvent::MouseMove, Qt::NoButton, p, b, Qt::AltModifier);
        w.Mouse(QEvent::MouseButtonRelease, b, path.back(), Qt::NoButton, Qt::AltModifier);
        w.Key(QEvent::KeyRelease, Qt::Key_Alt);
    };
    // Each record on its piece's line, its label at its place on the piece; the measured outline too.
    auto onTheirPieces = [&](const char* what, bool fifthMoved, const qorb::cvector<qorb::Pnt4>& fifthBefore,
                             const std::vector<double>& place4, const std::vector<double>& place5) {
        ASSERT_EQ(v.lengthRecords.size(), 2u) << what;
        EXPECT_LT(SegmentGap(v.lengthRecords[0].segments, ear4.GetLine(0).segments), 1e-9) << what;
        EXPECT_LT(SegmentGap(v.measure.segments, ear4.GetLine(0).segments), 1e-9) << what;
        EXPECT_LT(SegmentGap(v.lengthRecords[1].segments, fifthMoved ? ear5.GetLine(0).segments : fifthBefore), 1e-9)
            << what;
        const std::vector<double> now4 = PlaceOn(ear4, v.lengthRecords[0].position);
        for (size_t k = 0; k < now4.size(); ++k) EXPECT_NEAR(now4[k], place4[k], 1e-9) << what << " " << k;
        if (!fifthMoved) return;
        const std::vector<double> now5 = PlaceOn(ear5, v.lengthRecords[1].position);
        for (size_t k = 0; k < now5.size(); ++k) EXPECT_NEAR(now5[k], place5[k], 1e-9) << what << " " << k;
    };
    const QPoint at = PixelOf(v, ear4.GetCenterPt());

    // Alt with the right button moves the selected ear; its record goes along, its partner's stays.
    {
        const qorb::cvector<qorb::Pnt4> fifth = v.lengthRecords[1].segments;
        const qorb::Pnt3 label5 = v.lengthRecords[1].position;
        const std::vector<double> place4 = PlaceOn(ear4, v.lengthRecords[0].position);
        const qorb::Pnt3 label4 = v.lengthRecords[0].position;
        drag(at, {at + QPoint(3, 3), at + QPoint(-30, 40)}, Qt::RightButton);
        ASSERT_EQ(v.toolMode, 12);
        // The first step of a drag is zero.
        const qorb::Pnt3 d = ModelOf(at + QPoint(-30, 40)) - ModelOf(at + QPoint(3, 3));
        EXPECT_NEAR((v.lengthRecords[0].position - (label4 + d)).GetLength(), 0, 1e-9);
        onTheirPieces("moved", false, fifth, place4, {});
        EXPECT_EQ((v.lengthRecords[1].position - label5).GetLength(), 0);
    }
    // An Alt turn of it.
    {
        const qorb::cvector<qorb::Pnt4> fifth = v.lengthRecords[1].segments;
        const std::vector<double> place4 = PlaceOn(ear4, v.lengthRecords[0].position);
        const qorb::Pnt4 before = ear4.GetLine(0).segments[0];
        drag(at, {at + QPoint(40, 0), at + QPoint(35, 45)}, Qt::LeftButton);
        ASSERT_GT(std::hypot(ear4.GetLine(0).segments[0].x - before.x, ear4.GetLine(0).segments[0].y - before.y), 1.0)
            << "the ear turned";
        onTheirPieces("turned", false, fifth, place4, {});
    }
    // Both ears selected: both records go with them, moved and turned.
    m.AddSelUnwrappedMeshIdx(5);
    for (Qt::MouseButton b : {Qt::RightButton, Qt::LeftButton}) {
        const std::vector<double> place4 = PlaceOn(ear4, v.lengthRecords[0].position),
                                  place5 = PlaceOn(ear5, v.lengthRecords[1].position);
        drag(at, {at + QPoint(30, -5), at + QPoint(10, 50)}, b);
        onTheirPieces(b == Qt::RightButton ? "both moved" : "both turned", true, {}, place4, place5);
    }
}

TEST_F(PatMeasureTools, AnAltRightClickChangesNoMeasurement) {
    qorb::ZModel& m = *w.Model();
    qorb::CToyMesh& p = *m.GetUnwrappedMesh(0);
    // Two places on the piece's line of the most segments, a half of it apart.
    int line = 0;
    for (int i = 1; i < p.GetLineSize(); ++i)
        if (p.GetLine(i).segments.size() > p.GetLine(line).segments.size()) line = i;
    const int n = int(p.GetLine(line).segments.size());
    ASSERT_GE(n, 4);
    const QPoint onLine = PixelOf(v, SegmentMiddle(p, line, n / 4)), onLine2 = PixelOf(v, SegmentMiddle(p, line, 3 * n / 4));
    qorb::Pnt3 cen(0, 0, 0);
    for (int k = 0; k < 3; ++k) cen = cen + p.GetV(p.GetF(0).GetIndex(k)).Co2d() * (1.0 / 3);
    const QPoint inside = PixelOf(v, cen);
    // What a measurement holds, written out.
    auto state = [&] {
        std::ostringstream s;
        s.precision(17);
        s << v.toolMode << " " << v.measureShown << " [" << Text(v.measureText) << "] " << v.selLines.size() << " "
          << v.lengthRecords.size() << " " << v.measure.segments.size() << " " << m.GetSelUnwrappedMeshIdx();
        for (int i = 0; i < 3; ++i)
            s << " " << v.measurePointSet[i] << v.measure.pointValid[i] << " " << v.measure.points[i].x << ","
              << v.measure.points[i].y;
        for (int i = 0; i < 2; ++i)
            s << " " << v.measure.linePointSet[i] << " " << v.measure.linePoints[i].x << "," << v.measure.linePoints[i].y;
        return s.str();
    };
    const struct {
        int mode;
        std::vector<QPoint> clicks;
    } rows[] = {
        {8, {QPoint(100, 100), QPoint(300, 300)}},
        {8, {QPoint(100, 100)}},
        {9, {onLine, onLine}},
        {10, {QPoint(100, 100), QPoint(300, 300)}},
        {11, {onLine, onLine}},
        {11, {onLine, onLine, onLine2}},
        {12, {onLine}},
        {13, {inside}},
    };
    for (const auto& r : rows) {
        v.Freeze2DMeasurement();
        m.SetSelUnwrappedMeshIdx(-1);
        m.ClearSelUnwrappedMeshIdxArr();
        v.toolMode = r.mode;
        for (QPoint c : r.clicks) Click(c);
        const std::string before = state();
        // The press where the last click was, so that no move comes between.
        const QPoint at = r.clicks.back();
        w.Key(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
        w.Mouse(QEvent::MouseButtonPress, Qt::RightButton, at, Qt::RightButton, Qt::AltModifier);
        w.Mouse(QEvent::MouseButtonRelease, Qt::RightButton, at, Qt::NoButton, Qt::AltModifier);
        w.Key(QEvent::KeyRelease, Qt::Key_Alt);
        EXPECT_EQ(state(), before) << "mode " << r.mode << " after " << r.clicks.size() << " clicks";
        // Without Alt the same right click does change it.
        w.Mouse(QEvent::MouseButtonPress, Qt::RightButton, at, Qt::RightButton);
        w.Mouse(QEvent::MouseButtonRelease, Qt::RightButton, at, Qt::NoButton);
        EXPECT_NE(state(), before) << "mode " << r.mode;
    }
}

TEST_F(PatMeasureTools, TheLastEntryIsNeverMeasured) {
    qorb::ZModel& m = *w.Model();
    const int last = m.GetUnwrappedMeshSize() - 1;
    // An ear's copy in the work slot, moved to an empty corner of the window.
    qorb::CToyMesh copy = *m.GetUnwrappedMesh(4);
    const QPoint corner(440, 450);
    copy.Translate(ModelOf(corner) - copy.GetCenterPt());
    auto measuredAt = [&](QPoint at) {
        v.Freeze2DMeasurement();
        v.toolMode = 12;
        Click(at);
        return v.measureShown || !v.sel2DInfo.lineIndices.empty();
    };
    // Its outline's middle, where a click on a real piece measures the line.
    const QPoint onOutline = PixelOf(v, SegmentMiddle(copy, 0, int(copy.GetLine(0).segments.size()) / 2));
    ASSERT_FALSE(measuredAt(onOutline)) << "the corner is empty";
    *m.GetUnwrappedMesh(last) = copy;
    EXPECT_FALSE(measuredAt(onOutline));
    EXPECT_FALSE(v.MeasureSplLenOnLBDown(CPoint(onOutline.x(), onOutline.y())));
    EXPECT_NE(m.GetSelUnwrappedMeshIdx(), last);
    // The same piece as a piece of the design is measured there.
    m.InsertOneUnwrappedMesh(last, new qorb::CToyMesh(copy));
    w.doc.State().m_EditPieces.push_back(last);
    EXPECT_TRUE(measuredAt(onOutline));
    EXPECT_EQ(m.GetSelUnwrappedMeshIdx(), last);
}

// Per input line (factor, the two ends, the polyline): the part between the ends' projections and
// the rest of the loop, written as the view writes them at precision 2, then both raw.
constexpr const char* kShapelyPart = R"(
import sys
from shapely.geometry import LineString, Point
from shapely.ops import substring
out = []
for row in open(sys.argv[1]):
    f = [float(x) for x in row.split()]
    if not f: continue
    k, a, b, t = f[0], f[1:3], f[3:5], f[5:]
    line = LineString([(t[i], t[i+1]) for i in range(0, len(t), 2)])
    pa, pb = line.project(Point(a)), line.project(Point(b))
    part = substring(line, min(pa, pb), max(pa, pb)).length
    out.append('%.2f (%.2f)' % (part * k, (line.length - part) * k))
    out.append('%.9f %.9f' % (part, line.length))
open(sys.argv[2], 'w').write('\n'.join(out) + '\n')
)";

TEST_F(PatMeasureTools, PartialLengthOfAClosedLineAndItsRest) {
    qorb::ZModel& m = *w.Model();
    qorb::CToyMesh& ear = *m.GetUnwrappedMesh(4);
    ear.GetLine(0).type = 4;  // a closed line
    m.SetSelUnwrappedMeshIdx(4);
    m.AddSelUnwrappedMeshIdx(4);
    v.toolMode = 11;
    // The ear fills the window.
    const qorb::Pnt4 box = ear.ComputeBoundingBox2D(true, true);
    v.ZoomInRegion(qorb::Pnt3(box.x, box.y, 0), qorb::Pnt3(box.z, box.w, 0));
    // Points of the line well away from its control points (a click near one takes the control point).
    auto awayFromCtrl = [&](int from) {
        const qorb::CSpline& s = ear.GetSpline(0);
        for (int k = from; k < int(ear.GetLine(0).segments.size()); ++k) {
            const QPoint q = PixelOf(v, SegmentMiddle(ear, 0, k));
            bool far = true;
            for (int c = 0; c < s.size(); ++c) {
                const QPoint d = PixelOf(v, s.p(c)) - q;
                far = far && d.manhattanLength() > 20;
            }
            if (far) return k;
        }
        return -1;
    };
    const int ka = awayFromCtrl(0), kb = awayFromCtrl(ka + int(ear.GetLine(0).segments.size()) / 2);
    ASSERT_TRUE(ka >= 0 && kb >= 0);
    const QPoint a = PixelOf(v, SegmentMiddle(ear, 0, ka)), b = PixelOf(v, SegmentMiddle(ear, 0, kb));
    Click(a);
    EXPECT_TRUE(v.measure.linePointSet[0]);
    // A second end on the first is refused.
    Click(a);
    EXPECT_FALSE(v.measure.linePointSet[1]);
    Click(b);
    ASSERT_TRUE(v.measure.linePointSet[0] && v.measure.linePointSet[1]);
    ASSERT_TRUE(v.measureShown);
    const qorb::cvector<qorb::Pnt4>& seg = ear.GetLine(0).segments;
    std::ostringstream in;
    in.precision(17);
    std::vector<std::string> got;
    auto put = [&]() {
        in << Factor() << " " << v.measure.linePoints[0].x << " " << v.measure.linePoints[0].y << " "
           << v.measure.linePoints[1].x << " " << v.measure.linePoints[1].y;
        in << " " << seg[0].x << " " << seg[0].y;
        for (const qorb::Pnt4& s : seg) in << " " << s.z << " " << s.w;
        in << "\n";
        got.push_back(Text(v.measureText));
    };
    put();
    // The engine sets the value six pixels right of the second end on the line (the display draws it
    // at the end itself).
    {
        bool snapped[2] = {false, false};
        qorb::Pnt3 ends[2];
        CString text;
        qorb::cvector<qorb::Pnt4> part;
        ASSERT_TRUE(v.GetEditEngine().MeasurePartialLength(&ear, 0, CPoint(a.x(), a.y()), CPoint(b.x(), b.y()), snapped,
                                                           ends, text, part));
        const double six = ModelOf(QPoint(6, 0)).x - ModelOf(QPoint(0, 0)).x;
        EXPECT_GT(six, 0);
        EXPECT_NEAR(v.measureTextLabel.GetPosition().x, ends[1].x + six, 1e-9);
        EXPECT_NEAR(v.measureTextLabel.GetPosition().y, ends[1].y, 1e-9);
        EXPECT_EQ(Text(text), got[0]);
    }
    // The same ends again in each unit at the mesh scales 1 and 2: a click after a complete
    // measurement starts the next.
    for (double scale : {1.0, 2.0})
        for (int unit : {0, 1, 2}) {
            SetUnit(w.doc, unit);
            w.doc.State().SetMeshScale(scale);
            Click(a);
            Click(b);
            ASSERT_TRUE(v.measure.linePointSet[0] && v.measure.linePointSet[1] && v.measureShown);
            put();
        }
    SetUnit(w.doc, 0);
    w.doc.State().SetMeshScale(1.0);
    const std::vector<std::string> want = Oracle(kShapelyPart, in.str());
    ASSERT_EQ(want.size(), 2 * got.size());
    for (size_t k = 0; k < got.size(); ++k) EXPECT_EQ(got[k], want[2 * k]) << k;
    double part = 0, total = 0;
    std::istringstream(want[1]) >> part >> total;
    double measured = 0;
    for (const qorb::Pnt4& s : v.measure.segments) measured += std::hypot(s.z - s.x, s.w - s.y);
    EXPECT_NEAR(measured, part, 1e-6) << "the highlighted part";
    // The ends lie on the line.
    for (int k = 0; k < 2; ++k) {
        double best = 1e9;
        for (const qorb::Pnt4& s : seg) {
            const double dx = s.z - s.x, dy = s.w - s.y, L2 = dx * dx + dy * dy;
            const double t = std::clamp(((v.measure.linePoints[k].x - s.x) * dx + (v.measure.linePoints[k].y - s.y) * dy) / L2, 0.0, 1.0);
            best = std::min(best, std::hypot(s.x + t * dx - v.measure.linePoints[k].x, s.y + t * dy - v.measure.linePoints[k].y));
        }
        EXPECT_LT(best, 1e-6) << k;
    }
    // An open line shows one value.
    ear.GetLine(0).type = 0;
    Click(a);
    Click(b);
    EXPECT_EQ(Text(v.measureText), want[0].substr(0, want[0].find(' ') + 1));
    // A click on another piece makes it current and starts afresh.
    Click(PixelOf(v, SegmentMiddle(*m.GetUnwrappedMesh(5), 0, 8)));
    EXPECT_EQ(m.GetSelUnwrappedMeshIdx(), 5);
    EXPECT_FALSE(v.measure.linePointSet[0] || v.measureShown);
}

TEST_F(PatMeasureTools, AngleOfTwoLinesAtTheirSharedEnd) {
    qorb::ZModel& m = *w.Model();
    qorb::CToyMesh& p = *m.GetUnwrappedMesh(0);
    // Two long outline lines of the piece (its centre seams, la before lb) and the end they share.
    int la = -1, lb = -1;
    qorb::Pnt3 shared;
    for (int i = 0; i < p.GetSplineSize() && lb < 0; ++i)
        for (int j = i + 1; j < p.GetSplineSize() && lb < 0; ++j) {
            if (p.IsSeamBoundarySpl(i) || p.IsSeamBoundarySpl(j) || p.GetLine(i).segments.size() < 20 ||
                p.GetLine(j).segments.size() < 20)
                continue;
            const qorb::CSpline &si = p.GetSpline(i), &sj = p.GetSpline(j);
            for (const qorb::Pnt3& e0 : {si.p(0), si.pBack()})
                for (const qorb::Pnt3& e1 : {sj.p(0), sj.pBack()})
                    if ((e0 - e1).GetLength() < 0.001) shared = e0, la = i, lb = j;
        }
    ASSERT_GE(lb, 0);
    v.toolMode = 9;
    // The first click makes the piece current.
    Click(PixelOf(v, SegmentMiddle(p, la, 5)));
    ASSERT_EQ(m.GetSelUnwrappedMeshIdx(), 0);
    Click(PixelOf(v, SegmentMiddle(p, la, 5)));
    ASSERT_EQ(v.selLines.size(), 1u);
    EXPECT_TRUE(v.measure.linePointSet[0] && !v.measure.linePointSet[1]);
    Click(PixelOf(v, SegmentMiddle(p, lb, 5)));
    ASSERT_TRUE(v.measureShown);
    EXPECT_TRUE(v.measure.linePointSet[0] && v.measure.linePointSet[1]);
    EXPECT_TRUE(v.selLines.empty());
    EXPECT_NEAR((v.measure.points[1] - shared).GetLength(), 0, 1e-6) << "the vertex at the shared end";
    // Arms of 150 pixels.
    const double arm = (ModelOf(QPoint(150, 0)) - ModelOf(QPoint(0, 0))).GetLength();
    EXPECT_NEAR((v.measure.points[0] - shared).GetLength(), arm, 1e-6);
    EXPECT_NEAR((v.measure.points[2] - shared).GetLength(), arm, 1e-6);
    std::ostringstream in;
    in.precision(17);
    in << "angle " << v.measure.points[0].x << " " << v.measure.points[0].y << " " << v.measure.points[1].x << " "
       << v.measure.points[1].y << " " << v.measure.points[2].x << " " << v.measure.points[2].y << "\n";
    const std::vector<std::string> want = Oracle(kNumpyPoints, in.str());
    ASSERT_EQ(want.size(), 1u);
    EXPECT_EQ(Text(v.measureText), want[0]);

    // Two lines that do not touch: no angle, the second is the first of the next.
    for (int i = 0; i < p.GetSpline(lb).size(); ++i) p.GetSpline(lb).p(i).x += 5;
    v.Freeze2DMeasurement();
    v.selLines.clear();
    v.selLines.push_back(la);
    v.selLines.push_back(lb);
    ASSERT_TRUE(v.GetEditEngine().ComputeAngleOf2Lines(v.measureText, v.measure.points, v.measureShown,
                                                       v.measure.linePointSet, v.measure.angleClicks, v.selLines));
    EXPECT_FALSE(v.measureShown);
    EXPECT_TRUE(v.measureText.IsEmpty());
    ASSERT_EQ(v.selLines.size(), 1u);
    EXPECT_EQ(v.selLines[0], lb);
    EXPECT_EQ(v.measure.points[0].x, p.GetSpline(lb).p(0).x);
    EXPECT_TRUE(v.measure.linePointSet[0] && !v.measure.linePointSet[1]);
    // Fewer than two lines or a bad one: false.
    v.selLines.push_back(99);
    EXPECT_FALSE(v.GetEditEngine().ComputeAngleOf2Lines(v.measureText, v.measure.points, v.measureShown,
                                                        v.measure.linePointSet, v.measure.angleClicks, v.selLines));
    // The right click ends the tool once the angle is complete or nothing is picked.
    v.toolMode = 9;
    v.measure.linePointSet[0] = false;
    Click(QPoint(5, 5), Qt::RightButton);
    EXPECT_EQ(v.toolMode, -1);
}

TEST_F(PatMeasureTools, MovesSnapToControlPointsAndLines) {
    qorb::ZModel& m = *w.Model();
    qorb::CToyMesh& p = *m.GetUnwrappedMesh(0);
    m.SetSelUnwrappedMeshIdx(0);
    w.doc.State().m_bSnap = true;
    v.toolMode = 8;
    const qorb::Pnt3 ctrl = p.GetSpline(1).p(p.GetSpline(1).size() / 2);
    Move(PixelOf(v, ctrl) + QPoint(2, 1));
    EXPECT_TRUE(v.snapFlag && v.snapCtlPntFlag);
    EXPECT_NEAR((v.snapPoint - ctrl).GetLength(), 0, 1e-9);
    // A click takes the snap point.
    Click(PixelOf(v, ctrl) + QPoint(2, 1));
    EXPECT_NEAR((v.measure.points[0] - ctrl).GetLength(), 0, 1e-9);
    // Off the control points, onto the line.
    v.Freeze2DMeasurement();
    v.toolMode = 30;
    // The middle of the segment of line 1 farthest from its control points.
    qorb::Pnt3 mid;
    double clear = -1;
    for (int k = 0; k < int(p.GetLine(1).segments.size()); ++k) {
        const qorb::Pnt3 q = SegmentMiddle(p, 1, k);
        double d = 1e300;
        for (int c = 0; c < p.GetSpline(1).size(); ++c) d = std::min(d, (p.GetSpline(1).p(c) - q).GetLength());
        if (d > clear) clear = d, mid = q;
    }
    Move(PixelOf(v, mid));
    EXPECT_TRUE(v.snapFlag);
    EXPECT_LT((v.snapPoint - mid).GetLength(), 2 * (ModelOf(QPoint(1, 0)) - ModelOf(QPoint(0, 0))).GetLength());
    // Without the snap setting, or in mode 9, nothing snaps; the line is still picked.
    w.doc.State().m_bSnap = false;
    Move(PixelOf(v, ctrl));
    EXPECT_FALSE(v.snapFlag);
    EXPECT_EQ(v.selLines.size(), 1u);
    w.doc.State().m_bSnap = true;
    v.toolMode = 9;
    EXPECT_FALSE(v.PickForMeasure(CPoint(PixelOf(v, ctrl).x(), PixelOf(v, ctrl).y())));
}
