// The line-length tool on a seam the cut tools made: CGAL's demo bear cut in two by our plane cut,
// each half a piece along the ring (its own copy of the seam, the seam's trace on it and its 2D line),
// flattened onto the cutting plane so that the ring keeps its shape. Real clicks on either half's seam
// show its length and its sewn partner's, against shapely's length of the same polylines and CGAL's
// section of the bear by the same plane, in centimetre, millimetre and inch at the mesh scales 1 and
// 2; a partner shrunk by more than a tenth of the average edge shows only the clicked length.
#include <CGAL/Polygon_mesh_slicer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "PatMeasureFixture.h"
#include "PatViewFrame.h"
#include "PatViewWindow.h"
#include "core/flatten/tests/BearSection.h"
#include "core/geometry/tests/Shapely.h"
#include "model/ZModel.h"
#include "ui/edit3d/tests/NotchSeamFixture.h"
#include "ui/view2d/PatMeasureUnits.h"

using qorb::Pnt3;
using view2dtest::PatViewWindow;
using view2dtest::WindowOf;

namespace {

using K = corvane::testing::DemoKernel;

// The bear's two halves along its seam ring, each flattened onto the cutting plane (the second half
// 400 units to the right), the seam's 2D line drawn by a spline of straight pieces; null without the
// demo data.
std::unique_ptr<qorb::ZModel> BearHalves(const std::filesystem::path& dir, bearfix::BearSection& section) {
    if (!bearfix::MakeBearSection(dir, 0, section)) return nullptr;
    auto model = std::make_unique<qorb::ZModel>();
    model->SetZModelMesh(section.mesh);
    model->Get3DMesh().ComputeNormals(false, true);
    model->GetCutLine() = section.network;
    const Pnt3& N = section.N;
    const Pnt3 U = (std::fabs(N.x) < 0.9 ? Pnt3(1, 0, 0) : Pnt3(0, 1, 0)).Cross(N).Normalize();
    const Pnt3 V = N.Cross(U).Normalize();
    const qorb::C3DLine& ring = model->GetCutLine().GetCLine(0);
    const Pnt3 from = ring.cpt[0];
    notchfix::AddSeamPieces(*model, {section.P, N, U, 400, V, &from}, ring, 1);
    for (int i = 0; i < 2; ++i) {
        qorb::CToyMesh& p = *model->GetUnwrappedMesh(i);
        qorb::CSpline s;
        const qorb::cvector<qorb::Pnt4>& seg = p.GetLine(0).segments;
        s.AddCtrlPt(Pnt3(seg[0].x, seg[0].y, 0));
        for (const qorb::Pnt4& q : seg) s.AddCtrlPt(Pnt3(q.z, q.w, 0));
        s.ChangeMode(0);
        p.GetSplineVarray().push_back(s);
    }
    return model;
}

std::vector<std::string> Oracle(const std::string& script, const std::string& input) {
    std::string out;
    EXPECT_TRUE(geomtest::RunShapely(script, input, out)) << "python oracle failed";
    std::vector<std::string> lines;
    std::istringstream is(out);
    for (std::string l; std::getline(is, l);) lines.push_back(l);
    return lines;
}

struct PatMeasureSeam : ::testing::Test {
    PatViewWindow w;
    CPatView& v = *w.view;
    bearfix::BearSection section;
    void SetUp() override {
        auto model = BearHalves(w.home.path(), section);
        if (!model) GTEST_SKIP() << "libcgal-demo's bear is not installed";
        w.doc.State().AdoptModel(std::move(model));
        w.doc.BindViewsToDesign();
        ASSERT_EQ(M().GetUnwrappedMeshSize(), 3);
        for (int i = 0; i < 2; ++i) w.doc.State().m_EditPieces.push_back(i);
        v.ZoomAll();
        w.doc.precision = 2;
        w.doc.State().m_bSnap = false;
        v.toolMode = 12;
    }
    qorb::ZModel& M() { return *w.Model(); }
    void Click(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        w.Mouse(QEvent::MouseMove, Qt::NoButton, p, Qt::NoButton, mods);
        w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, p, Qt::LeftButton, mods);
        w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, p, Qt::NoButton, mods);
    }
    // The window point of the middle of segment k of a half's seam.
    QPoint OnSeam(int piece, size_t k) {
        const qorb::Pnt4& s = M().GetUnwrappedMesh(piece)->GetLine(0).segments[k];
        const Pnt3 at = WindowOf(v, Pnt3((s.x + s.z) / 2, (s.y + s.w) / 2, 0));
        return QPoint(int(std::lround(at.x)), int(std::lround(at.y)));
    }
    double Factor() const {
        return w.doc.State().m_LengthFactor * w.doc.State().m_UnitFactor / w.doc.GetMeshScale();
    }
};

TEST_F(PatMeasureSeam, EitherHalfShowsItsSeamAndItsSewnPartnerInEachUnitAndScale) {
    // The section CGAL's slicer cuts with the same plane: the seam's length on the model.
    corvane::testing::DemoMesh sm;
    meshfix::Soup soup;
    qorb::CToyMesh again;
    ASSERT_TRUE(bearfix::LoadBear(w.home.path(), 0, sm, soup, again));
    CGAL::Polygon_mesh_slicer<corvane::testing::DemoMesh, K> slicer(sm);
    std::vector<std::vector<K::Point_3>> polylines;
    const Pnt3& N = section.N;
    slicer(K::Plane_3(N.x, N.y, N.z, -N.dotmultiple(section.P)), std::back_inserter(polylines));
    ASSERT_EQ(polylines.size(), 1u);
    double sectionLength = 0;
    for (size_t k = 0; k + 1 < polylines[0].size(); ++k)
        sectionLength += std::sqrt(CGAL::to_double(CGAL::squared_distance(polylines[0][k], polylines[0][k + 1])));

    const size_t segments = M().GetUnwrappedMesh(0)->GetLine(0).segments.size();
    ASSERT_GT(segments, 20u);
    std::ostringstream in;
    in.precision(17);
    std::vector<std::string> got;
    for (double scale : {1.0, 2.0})
        for (int unit : {0, 1, 2}) {
            w.doc.State().SetMeshScale(scale);
            w.doc.unit = unit;
            w.doc.State().m_UnitFactor = UnitFactorOf(unit);
            for (int piece : {0, 1}) {
                SCOPED_TRACE(testing::Message() << "scale " << scale << " unit " << unit << " half " << piece);
                Click(OnSeam(piece, segments / 3));
                ASSERT_EQ(M().GetSelUnwrappedMeshIdx(), piece);
                ASSERT_EQ(v.lengthRecords.size(), 2u) << "the seam with its partner on the other half";
                EXPECT_EQ(v.lengthRecords[0].pieceIndex, piece);
                EXPECT_EQ(v.lengthRecords[1].pieceIndex, 1 - piece);
                EXPECT_EQ(std::string(v.measureText.GetString()), std::string(v.lengthRecords[0].text.GetString()));
                for (const _LineLengthInfo& r : v.lengthRecords) {
                    got.push_back(r.text.GetString());
                    view2dtest::PutLine(in, *M().GetUnwrappedMesh(r.pieceIndex), 0, Factor());
                    // The seam lies in the cutting plane, so its flattened length is the section's.
                    double flat = 0;
                    for (const qorb::Pnt4& s : r.segments) flat += std::hypot(s.z - s.x, s.w - s.y);
                    EXPECT_NEAR(flat, sectionLength, 1e-9 * sectionLength);
                }
            }
        }
    const std::vector<std::string> want = Oracle(view2dtest::kShapelyLength, in.str());
    ASSERT_EQ(want.size(), got.size());
    for (size_t k = 0; k < got.size(); ++k) EXPECT_EQ(got[k], want[k]) << k;
}

TEST_F(PatMeasureSeam, APartnerShrunkByMoreThanATenthOfTheAverageEdgeShowsOnlyTheClickedLength) {
    CPatEditEngine& e = v.GetEditEngine();
    const double edge = e.ModelAverageEdge();
    ASSERT_GT(edge, 0);
    // The second half's trace shrunk about its own mean, which keeps the mean where it was.
    qorb::CToyMesh& other = *M().GetUnwrappedMesh(1);
    const qorb::cvector<int>& chain = other.m_ClineInfo2D[0].vertexIds;
    double length = 0;
    Pnt3 mean;
    ASSERT_TRUE(other.Cal3DLengthAndAvgPosOfLines(qorb::cvector<int>(1, 0), length, mean));
    std::vector<int> distinct(chain.begin(), chain.end());
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    std::vector<Pnt3> original;
    for (int id : distinct) original.push_back(other.GetV(id).Co3d());
    const size_t segments = M().GetUnwrappedMesh(0)->GetLine(0).segments.size();
    for (double cut : {0.0, 0.09, 0.11, 0.5}) {
        const double s = 1 - cut * edge / length;
        for (size_t k = 0; k < distinct.size(); ++k) other.GetV(distinct[k]).Co3d() = mean + (original[k] - mean) * s;
        double shrunk = 0;
        Pnt3 at;
        ASSERT_TRUE(other.Cal3DLengthAndAvgPosOfLines(qorb::cvector<int>(1, 0), shrunk, at));
        ASSERT_NEAR(length - shrunk, cut * edge, 1e-9 * length);
        ASSERT_LT((at - mean).GetLength(), 1e-9 * length);
        v.Freeze2DMeasurement();
        Click(OnSeam(0, segments / 2));
        EXPECT_EQ(v.lengthRecords.size(), cut < 0.1 ? 2u : 1u) << cut;
        ASSERT_FALSE(v.lengthRecords.empty());
        EXPECT_EQ(v.lengthRecords[0].pieceIndex, 0);
    }
}

} // namespace
