// Making cut lines and fit splines in a real 3D view (Mesa's selection buffer, offscreen): straight
// lines over a flat grid and where they stop, points moved onto lines, the checks that refuse a line
// that repeats another, the pick ids of line ends and control points, fit splines from points and
// from waiting lines, plane cuts between border lines, and the dart rules of new and moved points.
#include "ui/edit3d/tests/LineMakingFixture.h"

#include <cmath>

using linetest::FaceAt;
using linetest::FlatGrid;
using linetest::LineMaking;
using qorb::C3DLine;
using qorb::C3DSpline;
using qorb::cvector;
using qorb::Pnt3;

namespace {

C3DSpline Spline(std::initializer_list<Pnt3> pts, std::initializer_list<int> faces, int layer = 0) {
    C3DSpline s;
    for (const Pnt3& p : pts) s.AddCtrlPt(p);
    for (int f : faces) s.m_CtrlFaces.push_back(f);
    s.SetLayerIndex(layer);
    return s;
}

} // namespace

// ---- straight lines and where they stop ----

TEST_F(LineMaking, StraightLinesFollowThePlaneAndStopAtTheBoundary) {
    // One click twice at the same place makes nothing.
    EXPECT_EQ(Line(-50.3, 0.7, -50.3, 0.7), -1);
    EXPECT_EQ(Net().GetCLineSize(), 0u);
    // Across the grid in the plane of the view: every crossing on y = 0.7.
    const int i = Line(-50.3, 0.7, 50.6, 0.7);
    ASSERT_EQ(i, 0);
    const C3DLine& l = Net().GetCLine(0);
    EXPECT_GT(l.ipts.size(), 10u);
    for (const Pnt3& p : l.ipts) EXPECT_NEAR(p.y, 0.7, 1e-9);
    EXPECT_NEAR(l.GetLength(), 100.9, 1e-9);
    // B off the model: the plane holds the view direction and B, the line reaches the boundary.
    Pnt3 B(150, 30.3, 0);
    int fB = -1;
    ASSERT_TRUE(E().CreateStraightCLine(Face(-50.3, 30.3), Pnt3(-50.3, 30.3, 0), fB, B, B, 0, 0, false, Pnt3()));
    const C3DLine& out = Net().GetCLine(1);
    EXPECT_NEAR(out.cpt[1].x, 100, 1e-6);
    EXPECT_NEAR(out.cpt[1].y, 30.3, 1e-6);
}

TEST_F(LineMaking, ClipAndTraceStopWhereTheMeshEnds) {
    // A hole from -20 to 20: the walk from the left stops at its edge.
    Open(FlatGrid(8, 11));
    Pnt3 B(50.5, 0.7, 0);
    int fB = Face(50.5, 0.7);
    ASSERT_TRUE(E().ClipLineToPatch(Pnt3(-50.5, 0.7, 0), Face(-50.5, 0.7), B, fB));
    EXPECT_NEAR(B.x, -20, 1e-9);
    EXPECT_NEAR(B.y, 0.7, 1e-6);
    EXPECT_EQ(fB, Face(-20.5, 0.7));
    // Over whole faces the walk reaches B's face first: nothing to clip.
    Pnt3 C(-30.5, 60.7, 0);
    int fC = Face(-30.5, 60.7);
    EXPECT_FALSE(E().ClipLineToPatch(Pnt3(-80.5, 60.7, 0), Face(-80.5, 60.7), C, fC));
    // The plane leaves the mesh on B's side at the outer boundary.
    int f = -1;
    Pnt3 at;
    ASSERT_TRUE(E().TraceLineAcrossMesh(Face(-80.5, 60.7), Pnt3(-80.5, 60.7, 0), C, f, at));
    EXPECT_NEAR(at.x, 100, 1e-9);
    EXPECT_NEAR(at.y, 60.7, 1e-6);
    EXPECT_EQ(f, Face(99.5, 60.7));
}

TEST_F(LineMaking, TheWholeModelCutKeepsCrossingsOnShownFaces) {
    const Pnt3 A(-50.3, 0.7, 0), B(50.6, 0.7, 0);
    ASSERT_TRUE(E().IntersectModelWithPlane(A, Face(A.x, A.y), B, false));
    const unsigned all = Model()->m_PlaneCutPoints.size();
    EXPECT_EQ(Model()->m_PlaneCutEdges.size(), all);
    EXPECT_GT(all, 40u);
    for (const Pnt3& p : Model()->m_PlaneCutPoints) EXPECT_NEAR(p.y, 0.7, 1e-9);
    // The left half hidden: its crossings go, the edge between the halves stays.
    qorb::CToyMesh& mesh = Model()->Get3DMesh();
    for (int f = 0; f < mesh.GetFSize(); ++f)
        if (mesh.GetV(mesh.GetF(f).GetIndex(0)).Co3d().x < -1e-9 || mesh.GetV(mesh.GetF(f).GetIndex(1)).Co3d().x < -1e-9)
            mesh.GetF(f).GetVisible() = false;
    ASSERT_TRUE(E().IntersectModelWithPlane(A, Face(A.x, A.y), B, false));
    EXPECT_LT(Model()->m_PlaneCutPoints.size(), all);
    EXPECT_EQ(Model()->m_PlaneCutEdges.size(), all);
    bool middle = false;
    for (const Pnt3& p : Model()->m_PlaneCutPoints) {
        EXPECT_GT(p.x, -1e-9);
        middle = middle || std::fabs(p.x) < 1e-9;
    }
    EXPECT_TRUE(middle);
}

TEST_F(LineMaking, PointsGoOntoALineEndBeforeASegment) {
    ASSERT_EQ(Line(-50.3, 0.7, 50.6, 0.7), 0);
    const double tol = w.view->GetViewSize() / 400;
    // Within the tolerance of the end: the end itself, not the segment's foot.
    Pnt3 p(50.6 - tol * 0.5, 0.7 + tol * 0.3, 0);
    int face = -7;
    E().ProjectPtOnCLine(p, face);
    EXPECT_EQ(p.x, 50.6);
    EXPECT_EQ(p.y, 0.7);
    EXPECT_EQ(face, Net().GetCLine(0).cf[1]);
    Pnt3 q(10.25, 0.7 + tol * 0.5, 0);
    E().ProjectPtOnCLine(q, face);
    EXPECT_NEAR(q.x, 10.25, 1e-9);
    EXPECT_NEAR(q.y, 0.7, 1e-9);
    EXPECT_EQ(face, Face(10.25, 0.7));
    // Far from every line nothing moves.
    Pnt3 r(10.25, 40, 0);
    E().ProjectPtOnCLine(r, face);
    EXPECT_EQ(r.y, 40);
    Pnt3 o;
    face = -7;
    GetNearestSegmentEnd(Pnt3(10.25, 3, 0), Net().GetCLine(0), face, o);
    EXPECT_NE(face, -7);
    EXPECT_EQ(o.y, 3);
}

// ---- lines that repeat lines ----

TEST_F(LineMaking, ALineAlongAPlainLineOfTheLayerIsRefused) {
    ASSERT_EQ(Line(-50.3, 0.7, 50.6, 0.7), 0);
    const Pnt3 P(-30.3, 0.7, 0), Q(20.6, 0.7, 0);
    int out = 7;
    EXPECT_TRUE(E().PickCLineForSnap(P, Q, 5, 0, out));
    EXPECT_EQ(out, 0);
    EXPECT_FALSE(E().PickCLineForSnap(P, Q, 5, 1, out));
    EXPECT_EQ(out, -1);
    EXPECT_FALSE(E().PickCLineForSnap(P, Pnt3(20.6, 40.7, 0), 5, 0, out));
    // The creation check refuses it; a line across is made.
    bool exists = true;
    EXPECT_FALSE(E().CreateCLineOnPlane(Face(P.x, P.y), P, Face(Q.x, Q.y), Q, 0, 0, exists, false, nullptr));
    EXPECT_EQ(Net().GetCLineSize(), 1u);
    EXPECT_TRUE(E().CreateCLineOnPlane(Face(0.3, -40.7), Pnt3(0.3, -40.7, 0), Face(0.3, 40.3), Pnt3(0.3, 40.3, 0), 0, 0,
                                       exists, false, nullptr));
    EXPECT_FALSE(exists);
    EXPECT_EQ(Net().GetCLineSize(), 2u);
    // A line of a fit spline does not count.
    C3DSpline s = Spline({Pnt3(-50.3, 0.7, 0), Pnt3(50.6, 0.7, 0)}, {Face(-50.3, 0.7), Face(50.6, 0.7)});
    s.m_ClineIds.push_back(Net().GetCLine(0).id);
    Model()->AddA3DSpline(s);
    EXPECT_FALSE(E().PickCLineForSnap(P, Q, 5, 0, out));
}

TEST_F(LineMaking, SegmentsTurnedAwayAreNotUnderThePoint) {
    ASSERT_EQ(Line(-50.3, 0.7, 50.6, 0.7), 0);
    EXPECT_TRUE(E().IsCLineUnderPoint(Pnt3(0, 0.7, 0), Net().GetCLine(0), 5));
    EXPECT_FALSE(E().IsCLineUnderPoint(Pnt3(0, 30.7, 0), Net().GetCLine(0), 5));
    w.view->SetStandardView(1);  // from behind every face turns away
    EXPECT_FALSE(E().IsCLineUnderPoint(Pnt3(0, 0.7, 0), Net().GetCLine(0), 5));
}

TEST_F(LineMaking, DuplicatesCountEitherWayRound) {
    ASSERT_EQ(Line(-50.3, 0.7, 50.6, 0.7), 0);
    C3DLine reversed = Net().GetCLine(0);
    EXPECT_FALSE(E().IsCLineDuplicated(reversed));  // only itself
    reversed.ReverseCline();
    reversed.id = Net().GetNewId();
    Net().AddCLine(reversed);
    EXPECT_TRUE(E().IsCLineDuplicated(Net().GetCLine(1)));
    EXPECT_TRUE(E().IsCLineDuplicated(Net().GetCLine(0)));
    // Another layer is not a repeat.
    Net().GetCLine(1).layer = 1;
    EXPECT_FALSE(E().IsCLineDuplicated(Net().GetCLine(0)));
}

TEST_F(LineMaking, ALineAlongTheGivenOneOnTheScreenCounts) {
    const double upp = UnitsPerPixel();
    struct Case {
        double length;   // of the seam line from the shared start, in pixels
        double rise;     // its end above the given line, in pixels
        bool snap;
        bool counted;
    } cases[] = {
        {0.6, 0, true, true},
        {0.4, 0, true, false},
        {70, 4, true, true},    // its end lies on the given line within 10 pixels
        {70, 4, false, false},  // but not within 5
        {5, 0.25, true, false},  // the given line is over 20 times longer: the cosine must pass 0.9995
        {5, 0.05, true, true},
    };
    for (const Case& c : cases) {
        Net().Clear();
        ASSERT_EQ(Line(-50.3, 20.3, 50.6, 20.3), 0);
        C3DLine m;
        m.cpt[0] = Pnt3(-50.3, 20.3, 0);
        m.cpt[1] = Pnt3(-50.3 + c.length * upp, 20.3 + c.rise * upp, 0);
        m.cf[0] = Face(m.cpt[0].x, m.cpt[0].y);
        m.cf[1] = Face(m.cpt[1].x, m.cpt[1].y);
        m.type = C3DLine::kCuttingLine;
        m.layer = 0;
        m.id = Net().GetNewId();
        Net().AddCLine(m);
        w.doc.State().m_bSnap = c.snap;
        EXPECT_EQ(E().PickSplineLineForSnap(Net().GetCLine(0)), c.counted) << c.length << " " << c.rise << " " << c.snap;
    }
}

TEST(UpdateCLineLinksAfterEdit, OnlyOneSidedCrossingsBecomePending) {
    corvane::testing::ScopedHome home;
    CWyDoc doc;
    doc.State().AdoptModel(std::make_unique<qorb::ZModel>());
    CModelEditEngine e;
    e.Init(&doc, nullptr);
    qorb::CSeamLine& net = doc.GetModel()->GetCutLine();
    auto add = [&](int id, std::initializer_list<int> crossing) {
        C3DLine l;
        l.id = id;
        for (int c : crossing) {
            l.interClineIds.push_back(c);
            l.interp.push_back(Pnt3(id, c, 0));
            l.interpInFIds.push_back(10 * id + c);
        }
        net.AddCLine(l);
    };
    add(1, {3});
    add(2, {1, 4, 1});  // crosses line 1 twice, which does not list it
    add(3, {1});        // listed by line 1
    C3DLine edited = net.GetCLine(0);
    edited.interSectInfos.push_back({});
    e.UpdateCLineLinksAfterEdit(edited);
    ASSERT_EQ(edited.interSectInfos.size(), 2u);
    for (const qorb::CInterSectInfoOfCline& r : edited.interSectInfos) {
        EXPECT_EQ(r.pt.x, 2);
        ASSERT_EQ(r.clineIds.size(), 1u);
        EXPECT_EQ(r.clineIds[0], 2);
        EXPECT_EQ(r.faceId, 21);
    }
}

TEST_F(LineMaking, TheLengthToolSelectsAWholeSplineOnce) {
    ASSERT_EQ(Line(-50.3, 0.7, 0.3, 0.7, C3DLine::kFitSpline), 0);
    ASSERT_EQ(Line(0.3, 0.7, 50.6, 30.7, C3DLine::kFitSpline), 1);
    ASSERT_EQ(Line(-50.3, -40.7, 50.6, -40.7), 2);
    C3DSpline s = Spline({Pnt3(-50.3, 0.7, 0), Pnt3(0.3, 0.7, 0), Pnt3(50.6, 30.7, 0)}, {0, 0, 0});
    s.m_ClineIds.push_back(Net().GetCLine(0).id);
    s.m_ClineIds.push_back(Net().GetCLine(1).id);
    Model()->AddA3DSpline(s);
    E().SelectCLineWithSpline(1, 0);
    E().SelectCLineWithSpline(0, 0);
    E().SelectCLineWithSpline(2, -1);
    E().SelectCLineWithSpline(2, -1);
    ASSERT_EQ(E().m_selCLines.size(), 3u);
    EXPECT_EQ(E().m_selCLines[0], 0);
    EXPECT_EQ(E().m_selCLines[1], 1);
    EXPECT_EQ(E().m_selCLines[2], 2);
    EXPECT_EQ(E().m_selSplines.size(), 1u);
    cvector<TBBox> boxes;
    ASSERT_TRUE(E().GetCLineSegmentBoxes(Net().GetCLine(2), boxes));
    EXPECT_EQ(boxes.size(), Net().GetCLine(2).ipts.size() + 1);
    EXPECT_NEAR(boxes[0].Lower().x, -50.3, 1e-9);
}

// ---- pick ids of line ends and control points ----

TEST_F(LineMaking, PickIdsNumberLineEndsThenControlPoints) {
    // Three lines (ids 0 to 5): plain, of a fit spline, a boundary line.
    ASSERT_EQ(Line(-80.3, 80.7, -40.3, 80.7), 0);
    ASSERT_EQ(Line(-80.3, 60.7, -40.3, 60.7, C3DLine::kFitSpline), 1);
    ASSERT_EQ(Line(-80.3, 40.7, -40.3, 40.7, C3DLine::kBoundary), 2);
    // Splines of 4 points (ids 6 to 9) and of 3 points with two faces (ids 10 and 11).
    Model()->AddA3DSpline(Spline({Pnt3(0.3, 80.7, 0), Pnt3(20.3, 80.7, 0), Pnt3(40.3, 80.7, 0), Pnt3(60.3, 80.7, 0)},
                                 {Face(0.3, 80.7), Face(20.3, 80.7), Face(40.3, 80.7), Face(60.3, 80.7)}));
    Model()->AddA3DSpline(Spline({Pnt3(-40.3, 80.7, 0), Pnt3(20.3, 40.7, 0), Pnt3(40.3, 40.7, 0)},
                                 {Face(-40.3, 80.7), Face(20.3, 40.7)}));
    struct Case {
        Pnt3 at;
        int id;
        bool spline, end;
    } cases[] = {
        {{-80.3, 80.7, 0}, 0, false, false},
        {{-80.3, 60.7, 0}, -1, false, false},  // a fit-spline line's end is never offered
        {{-40.3, 40.7, 0}, -1, false, false},  // nor a boundary line's
        {{0.3, 80.7, 0}, 6, true, true},
        {{40.3, 80.7, 0}, 8, true, false},
        {{60.3, 80.7, 0}, 9, true, true},
        {{20.3, 40.7, 0}, 11, true, false},
        {{40.3, 40.7, 0}, -1, false, false},   // the point without a face
        {{-40.3, 80.7, 0}, -1, false, false},  // a line end and a control point at one depth
    };
    for (const Case& c : cases) {
        Pnt3 p;
        int face = 5;
        bool spline = true, end = true;
        const int id = E().PickFitSplineCtrlPt(Screen(c.at), p, face, spline, end);
        EXPECT_EQ(id, c.id) << c.at.x << "," << c.at.y;
        if (c.id >= 0) {
            EXPECT_EQ(spline, c.spline);
            EXPECT_EQ(end, c.end);
            EXPECT_NEAR(p.x, c.at.x, 1e-6);
            EXPECT_EQ(face, Face(c.at.x, c.at.y));
        }
        int s = -1, k = -1;
        if (c.id >= 6) {
            E().GetFitSplineCtrlPtByPickId(c.id, s, k);
            EXPECT_EQ(s, c.id >= 10 ? 1 : 0);
        }
    }
    // A closed spline still calls its first and last points ends; points seen from behind never hit.
    Model()->GetOneFitSpline(0).ChangeMode(4);
    Pnt3 p;
    int face = -1;
    bool spline = false, end = false;
    EXPECT_EQ(E().PickFitSplineCtrlPt(Screen(Pnt3(60.3, 80.7, 0)), p, face, spline, end), 9);
    EXPECT_TRUE(end);
    w.view->SetStandardView(1);
    EXPECT_EQ(E().PickFitSplineCtrlPt(Screen(Pnt3(60.3, 80.7, 0)), p, face, spline, end), -1);
}

// ---- fit splines ----

TEST_F(LineMaking, FitSplinesFromPoints) {
    auto pts = [](std::initializer_list<Pnt3> l) {
        cvector<Pnt3> v;
        for (const Pnt3& p : l) v.push_back(p);
        return v;
    };
    auto faces = [&](const cvector<Pnt3>& v) {
        cvector<int> f;
        for (const Pnt3& p : v) f.push_back(Face(p.x, p.y));
        return f;
    };
    // Four points whose ends meet: a closed spline of three points.
    const cvector<Pnt3> loop = pts({{-50.3, -50.7, 0}, {50.3, -50.7, 0}, {0.3, 50.7, 0}, {-50.3, -50.7005, 0}});
    ASSERT_TRUE(E().AddFitSpline(loop, faces(loop), -1, false));
    ASSERT_EQ(Model()->GetFitsplineVarraySize(), 1);
    EXPECT_EQ(Model()->GetOneFitSpline(0).GetMode(), 4u);
    EXPECT_EQ(Model()->GetOneFitSpline(0).GetCtrlPtCount(), 3);
    EXPECT_EQ(Model()->GetOneFitSpline(0).GetCLineSize(), 3);
    const unsigned lines = Net().GetCLineSize();
    EXPECT_GT(lines, 0u);
    // The same points again: refused, nothing changes; lists of two lengths are refused too.
    EXPECT_FALSE(E().AddFitSpline(loop, faces(loop), -1, false));
    cvector<int> short_ = faces(loop);
    short_.pop_back();
    EXPECT_FALSE(E().AddFitSpline(loop, short_, -1, false));
    EXPECT_EQ(Model()->GetFitsplineVarraySize(), 1);
    EXPECT_EQ(Net().GetCLineSize(), lines);
    // The layer given is checked for repeats, the spline goes on the current layer.
    const cvector<Pnt3> arc = pts({{-70.3, 70.7, 0}, {0.3, 90.7, 0}, {70.3, 70.7, 0}});
    C3DSpline onLayer1 = Spline({arc[0], arc[1], arc[2]}, {Face(-70.3, 70.7), Face(0.3, 90.7), Face(70.3, 70.7)}, 1);
    Model()->AddA3DSpline(onLayer1);
    EXPECT_FALSE(E().AddFitSpline(arc, faces(arc), 1, false));
    ASSERT_TRUE(E().AddFitSpline(arc, faces(arc), 2, false));
    EXPECT_EQ(Model()->GetOneFitSpline(2).GetLayerIndex(), 0);
    // An open spline over a closed loop stays open.
    const cvector<Pnt3> ring = pts({{-70.3, -80.7, 0}, {70.3, -80.7, 0}, {0.3, -60.7, 0}, {-70.3, -80.7005, 0}});
    ASSERT_TRUE(E().AddSplineFromPoints(ring, faces(ring), -1, false, true));
    EXPECT_EQ(Model()->GetOneFitSpline(3).GetMode(), 1u);
    EXPECT_EQ(Model()->GetOneFitSpline(3).GetCtrlPtCount(), 4);
}

TEST_F(LineMaking, WaitingLinesThatRepeatLinesNeverEnterTheNetwork) {
    // Lines P0-P1, P1-P2, P2-P3 wait to become a spline; the first and last are in the network.
    const Pnt3 P[4] = {{-60.3, 0.7, 0}, {-20.3, 20.7, 0}, {20.3, 20.7, 0}, {60.3, 0.7, 0}};
    for (int k = 0; k < 3; ++k) ASSERT_EQ(Line(P[k].x, P[k].y, P[k + 1].x, P[k + 1].y), k);
    cvector<Pnt3> pts;
    cvector<int> faces;
    for (const Pnt3& p : P) {
        pts.push_back(p);
        faces.push_back(Face(p.x, p.y));
    }
    for (unsigned k = 0; k < 3; ++k) E().m_splineSrcLines.push_back(Net().GetCLine(k));
    const int middle = Net().GetCLine(1).id;
    Net().DeleteCLine(1);
    ASSERT_TRUE(E().AddFitSpline(pts, faces, -1, false));
    EXPECT_TRUE(E().m_splineSrcLines.empty());
    const C3DSpline& s = Model()->GetOneFitSpline(0);
    ASSERT_EQ(s.GetCtrlPtCount(), 2);
    EXPECT_NEAR(s.GetCtrlPt(0).x, P[1].x, 1e-12);
    EXPECT_NEAR(s.GetCtrlPt(1).x, P[2].x, 1e-12);
    ASSERT_EQ(s.GetCLineSize(), 1);
    EXPECT_EQ(s.GetCLineId(0), middle);
    EXPECT_EQ(Net().GetCLineSize(), 3u);

    // Two waiting lines that both repeat network lines: after the first is dropped the second is
    // tested too, and the spline is refused with the network as it was.
    E().m_splineSrcLines.push_back(Net().GetCLine(0));
    E().m_splineSrcLines.push_back(Net().GetCLine(1));
    cvector<Pnt3> three;
    cvector<int> threeFaces;
    for (int k : {0, 1, 3}) {
        three.push_back(P[k]);
        threeFaces.push_back(Face(P[k].x, P[k].y));
    }
    EXPECT_FALSE(E().AddFitSpline(three, threeFaces, -1, false));
    EXPECT_EQ(Net().GetCLineSize(), 3u);
    EXPECT_EQ(Model()->GetFitsplineVarraySize(), 1);
}

// ---- plane cuts ----

TEST_F(LineMaking, PlaneCutsBetweenBorderLinesBecomeOneSpline) {
    Model()->MakeBorderLine(0, 0, 0);
    const unsigned border = Net().GetCLineSize();
    ASSERT_GT(border, 0u);
    auto cut = [&](const Pnt3& p0, const Pnt3& p1) { E().CreateCLineByPlane(p0, Face(p0.x, p0.y), p1, Face(p1.x, p1.y)); };
    auto namesOnlyLines = [&] {
        for (unsigned i = 0; i < Net().GetCLineSize(); ++i)
            for (int id : Net().GetCLine(i).interClineIds) EXPECT_NE(Net().GetCLineById(id), nullptr);
    };
    // Points that give no plane make nothing.
    cut(Pnt3(-50.3, 0.7, 0), Pnt3(-50.3 + 1e-7, 0.7, 0));
    EXPECT_EQ(Net().GetCLineSize(), border);
    // Across the grid the network lays several lines: they all become fit-spline lines.
    cut(Pnt3(-50.3, 0.7, 0), Pnt3(50.6, 0.7, 0));
    ASSERT_EQ(Model()->GetFitsplineVarraySize(), 1);
    const C3DSpline& across = Model()->GetOneFitSpline(0);
    ASSERT_GE(across.GetCLineSize(), 2);
    EXPECT_TRUE(across.IsCuttingPlaneMethod());
    EXPECT_NEAR(std::fabs(across.GetCtrlPt(0).x - across.GetCtrlPt(across.GetCtrlPtCount() - 1).x), 200, 1e-6);
    for (int id : across.m_ClineIds) {
        const C3DLine* l = Net().GetCLineById(id);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->type, C3DLine::kFitSpline);
        for (const Pnt3& p : l->ipts) EXPECT_NEAR(p.y, 0.7, 1e-9);
    }
    namesOnlyLines();
    // Across a corner: one line, which keeps its type.
    cut(Pnt3(-88.3, -97.3, 0), Pnt3(-97.3, -88.3, 0));
    ASSERT_EQ(Model()->GetFitsplineVarraySize(), 2);
    const C3DSpline& corner = Model()->GetOneFitSpline(1);
    ASSERT_EQ(corner.GetCLineSize(), 1);
    EXPECT_EQ(Net().GetCLineById(corner.GetCLineId(0))->type, C3DLine::kCuttingLine);
    // A cut 0.005 beside it repeats that spline and is refused: the network is as it was, no line
    // retyped, nothing waiting, and no record names the refused line.
    std::vector<int> types;
    for (unsigned i = 0; i < Net().GetCLineSize(); ++i) types.push_back(Net().GetCLine(i).type);
    const unsigned before = Net().GetCLineSize();
    cut(Pnt3(-88.305, -97.3, 0), Pnt3(-97.305, -88.3, 0));
    EXPECT_EQ(Model()->GetFitsplineVarraySize(), 2);
    ASSERT_EQ(Net().GetCLineSize(), before);
    for (unsigned i = 0; i < before; ++i) EXPECT_EQ(Net().GetCLine(i).type, types[i]);
    EXPECT_TRUE(E().m_splineSrcLines.empty());
    namesOnlyLines();
}

// ---- darts ----

class DartRules : public LineMaking {
protected:
    // dart A from (-60, 0) to (-20, 0); B on from A's end to (-20, 40); a plain line far away.
    void SetUp() override {
        LineMaking::SetUp();
        w.view->m_nToolMode = TOOL_LINE;
        w.view->m_bFirstPoint = true;
    }
    bool Connect(const Pnt3& p, bool atEnd) {
        w.view->m_nHoverCtrlPt = atEnd ? 0 : -1;
        const CPoint s = Screen(p);
        return E().ConnectCLineEnd(s.x, s.y, p);
    }
};

TEST_F(DartRules, NewPointsTouchDartsOnlyAtFreeEnds) {
    ASSERT_EQ(Line(-60.3, 0.7, -20.3, 0.7, C3DLine::kDart), 0);
    ASSERT_EQ(Line(-20.3, 0.7, -20.3, 40.7, C3DLine::kDart), 1);
    const Pnt3 freeEnd(-60.3, 0.7, 0), middle(-40.3, 0.7, 0);
    EXPECT_FALSE(Connect(middle, false));
    EXPECT_TRUE(Connect(freeEnd, true));
    // Off the darts, on nothing: no check.
    EXPECT_TRUE(Connect(Pnt3(50.3, -50.7, 0), false));
    // The chain's far end is linked to a plain line of the layer: refused.
    ASSERT_EQ(Line(-20.3, 40.7, 30.3, 40.7), 2);
    EXPECT_FALSE(Connect(freeEnd, true));
    // The same plain line on another layer does not count.
    Net().GetCLine(2).layer = 1;
    Net().SetLinesChangedFlag();
    EXPECT_TRUE(Connect(freeEnd, true));
    // A dart of another layer under the point is not looked at.
    Net().GetCLine(0).layer = 1;
    EXPECT_TRUE(Connect(middle, false));
    Net().GetCLine(0).layer = 0;
    // Outside the line and curve tools there is no rule.
    w.view->m_nToolMode = TOOL_NONE;
    EXPECT_TRUE(Connect(middle, false));
}

TEST_F(DartRules, ChainWalksEndOnLoopsAndBranches) {
    // A closed triangle of darts, and a dart leading into a loop that does not come back to it.
    ASSERT_EQ(Line(-60.3, 0.7, -20.3, 0.7, C3DLine::kDart), 0);
    ASSERT_EQ(Line(-20.3, 0.7, -40.3, 30.7, C3DLine::kDart), 1);
    ASSERT_EQ(Line(-40.3, 30.7, -60.3, 0.7, C3DLine::kDart), 2);
    EXPECT_TRUE(Connect(Pnt3(-60.3, 0.7, 0), true));
    ASSERT_EQ(Line(20.3, -60.7, 20.3, -20.7, C3DLine::kDart), 3);
    ASSERT_EQ(Line(20.3, -20.7, 50.3, -20.7, C3DLine::kDart), 4);
    ASSERT_EQ(Line(50.3, -20.7, 35.3, 10.7, C3DLine::kDart), 5);
    ASSERT_EQ(Line(35.3, 10.7, 20.3, -20.7, C3DLine::kDart), 6);
    EXPECT_TRUE(Connect(Pnt3(20.3, -60.7, 0), true));
    // The second point of a line on the chain that the first point touched: refused.
    w.view->m_bFirstPoint = false;
    w.view->m_ptSegStart = Pnt3(35.3, 10.7, 0);
    EXPECT_FALSE(Connect(Pnt3(20.3, -60.7, 0), true));
    w.view->m_ptSegStart = Pnt3(80.3, 80.7, 0);
    EXPECT_TRUE(Connect(Pnt3(20.3, -60.7, 0), true));
}

TEST_F(DartRules, MovedPointsKeepDartsWhole) {
    ASSERT_EQ(Line(-60.3, 0.7, -20.3, 0.7, C3DLine::kDart), 0);
    ASSERT_EQ(Line(40.3, -60.7, 40.3, 60.7), 1);
    ASSERT_EQ(Line(-80.3, -60.7, -40.3, -60.7, C3DLine::kTuck), 2);
    w.view->m_bCtrlPtDragged = true;
    auto move = [&](int id, const Pnt3& to, bool atEnd) {
        w.view->m_nHoverCtrlPt = atEnd ? 0 : -1;
        cvector<int> ids;
        ids.push_back(id);
        const CPoint s = Screen(to);
        return E().CheckPointsMove(ids, s.x, s.y, to);
    };
    // The plain line's start onto the middle of the dart, and onto its free end.
    EXPECT_FALSE(move(2, Pnt3(-40.3, 0.7, 0), false));
    EXPECT_TRUE(move(2, Pnt3(-60.3, 0.7, 0), true));
    // The dart's end onto the tuck, and next to its own other end.
    EXPECT_FALSE(move(1, Pnt3(-60.3, -60.7, 0), false));
    EXPECT_FALSE(w.view->m_bMoveAllowed);
    EXPECT_FALSE(move(1, Pnt3(-60.3 + 2 * UnitsPerPixel(), 0.7, 0), false));
    // Anywhere free on the model.
    EXPECT_TRUE(move(1, Pnt3(0.3, 50.7, 0), false));
    EXPECT_TRUE(w.view->m_bMoveAllowed);
    // Not dragging: no rule.
    w.view->m_bCtrlPtDragged = false;
    EXPECT_TRUE(move(2, Pnt3(-40.3, 0.7, 0), false));
}

TEST_F(DartRules, EndsMovedTogetherOntoADartChainMayJoinIt) {
    // Dart D; at its far end G the plain lines X and Y meet; both their ends at G are dragged onto D's
    // free end F.
    ASSERT_EQ(Line(-60.3, 0.7, -20.3, 0.7, C3DLine::kDart), 0);
    ASSERT_EQ(Line(30.3, 40.7, -20.3, 0.7), 1);
    ASSERT_EQ(Line(-20.3, 0.7, 30.3, -30.7), 2);
    w.view->m_bCtrlPtDragged = true;
    w.view->m_nHoverCtrlPt = 0;
    const Pnt3 F(-60.3, 0.7, 0);
    const CPoint at = Screen(F);
    cvector<int> both;
    both.push_back(2 * 1 + 1);
    both.push_back(2 * 2 + 0);
    EXPECT_TRUE(E().CheckPointsMove(both, at.x, at.y, F));
    // Y alone: X stays linked to the chain at G.
    cvector<int> one;
    one.push_back(2 * 2 + 0);
    EXPECT_FALSE(E().CheckPointsMove(one, at.x, at.y, F));
}
