// Cut-line templates of the model: encode and decode, damaged paths, the piece check and the merged
// texture coordinates.
#include <gtest/gtest.h>

#include <cmath>

#include "core/lines/tests/CutLineFixtures.h"
#include "model/tests/ModelFixtures.h"
#include "qorb/Stream.h"

using namespace qorb;
using model_fixtures::AddPieces;
using piece_fixtures::Grid;

namespace {

// Builds one straight segment for a template line by hand. An edge is stored only when the end
// faces differ, and it is the single edge those faces share, so the faces must be neighbours and
// the caller passes exactly one crossing with them. With both ends in one face, as in segment 61,
// there is neither an edge nor a crossing. Layer 2 and type 0 are fixed here; a line with other
// values has to overwrite them afterwards.
_SubClineInfo Segment(int id, int father, Pnt3 a, int fa, Pnt3 b, int fb, const ZBaseMesh& mesh,
                      std::initializer_list<Pnt3> crossings = {}) {
    _SubClineInfo s;
    s.cpt[0] = a, s.cpt[1] = b;
    s.cf[0] = fa, s.cf[1] = fb;
    for (const Pnt3& p : crossings) s.ipts.push_back(p);
    if (fa != fb) s.edges.push_back(mesh.GetSharedEdgeOf2Faces(fa, fb));
    s.id = id, s.fatherId = father, s.layer = 2, s.type = 0, s.sourceType = 0;
    return s;
}

// A 4 x 4 model with two cut lines: 5 (symmetric) across the diagonal of the first cell, 6 of two
// segments in the second cell; a fit spline on line 5.
void TwoLines(ZModel& m) {
    m.m_Model = CToyMesh(Grid(4, 4));
    const ZBaseMesh& g = m.m_Model;
    C3DLine a;
    a.id = 5, a.type = 0, a.layer = 2, a.symLine = true, a.norm = Pnt3(0, 0, 1);
    a.cpt[0] = Pnt3(0.6, 0.2, 0), a.cf[0] = 0, a.cpt[1] = Pnt3(0.2, 0.6, 0), a.cf[1] = 1;
    // The segment runs along x + y = 0.8 and meets the cell's diagonal y = x at (0.4, 0.4), which
    // is the one crossing between faces 0 and 1.
    a.subClines.push_back(Segment(50, 5, a.cpt[0], 0, a.cpt[1], 1, g, {Pnt3(0.4, 0.4, 0)}));
    C3DLine b;
    b.id = 6, b.type = 1, b.layer = 3;
    b.cpt[0] = Pnt3(1.6, 0.2, 0), b.cf[0] = 2, b.cpt[1] = Pnt3(1.3, 0.8, 0), b.cf[1] = 3;
    b.subClines.push_back(Segment(60, 6, b.cpt[0], 2, Pnt3(1.2, 0.6, 0), 3, g, {Pnt3(1.4, 0.4, 0)}));
    // This segment starts where the previous one ends, at (1.2, 0.6), and stays inside face 3. The
    // line's own end points are therefore the start of the first segment and the end of the
    // second.
    b.subClines.push_back(Segment(61, 6, Pnt3(1.2, 0.6, 0), 3, b.cpt[1], 3, g));
    for (_SubClineInfo& s : b.subClines) s.layer = 3, s.type = 1;
    m.m_CutLine.AddCLine(a);
    m.m_CutLine.AddCLine(b);
    C3DSpline s;
    s.SetClineIdOf3DSpline(cvector<int>(1, 5));
    s.ChangeMode(1);
    m.m_FitSplines.push_back(s);
}

// A 6 x 6 flat grid, and the same faces with the vertices on x = 3 raised by 0.5 into a ridge: the
// changed mesh that lines laid on the flat one have to be laid on again.
ZBaseMesh Flat() { return cutfix::Grid(6); }
// Only z changes, so vertex and face numbers stay those of the flat grid and a face id found there
// still names the same triangle. The slopes reach from x = 2 to x = 4; everything outside stays at
// z = 0. Normals are computed again because the flat ones no longer fit the slopes.
ZBaseMesh Raised() {
    ZBaseMesh m = Flat();
    for (int v = 0; v < m.GetVSize(); ++v)
        if (std::fabs(m.GetV(v).Co3d().x - 3) < 1e-9) m.GetV(v).Co3d().z = 0.5;
    m.ComputeNormals(false, true);
    return m;
}
// Assigns only the ZBaseMesh part of the model's mesh. The cut lines and splines are not touched,
// so after a change of mesh they still hold the paths laid on the old one.
void SetMesh(ZModel& m, const ZBaseMesh& mesh) { static_cast<ZBaseMesh&>(m.Get3DMesh()) = mesh; }

// The inner path lies on the mesh's edges and goes over the ridge.
void ExpectLaidOnRaised(const ZBaseMesh& raised, const C3DLine& l) {
    cutfix::ExpectOnEdges(raised, l, 1e-7);
    // The ridge is 0.5 high at x = 3 while a path left over from the flat grid has z = 0
    // throughout, so a highest point above 0.4 shows that the line really was laid again.
    double top = 0;
    for (const Pnt3& p : l.ipts) top = std::max(top, p.z);
    EXPECT_GT(top, 0.4);
}

// Compares points with tolerance 0, because a line that is left alone or put back must be an exact
// copy. The sizes are asserted first so that the loops cannot read past the end of b; a failed
// assertion leaves only this helper, not the calling test.
void ExpectSamePath(const C3DLine& a, const C3DLine& b) {
    ASSERT_EQ(a.ipts.size(), b.ipts.size());
    ASSERT_EQ(a.edges.size(), b.edges.size());
    ASSERT_EQ(a.ifs.size(), b.ifs.size());
    for (unsigned k = 0; k < a.ipts.size(); ++k) EXPECT_PNT_NEAR(a.ipts[k], b.ipts[k], 0);
    for (unsigned k = 0; k < a.edges.size(); ++k) EXPECT_EQ(a.edges[k], b.edges[k]);
    for (unsigned k = 0; k < a.ifs.size(); ++k) EXPECT_EQ(a.ifs[k], b.ifs[k]);
}

// The flag list has to come back with one entry per cut line, whatever size and values the caller
// passed in.
void ExpectAllFalse(const cvector<bool>& flags, unsigned lines) {
    ASSERT_EQ(flags.size(), lines);
    for (bool f : flags) EXPECT_FALSE(f);
}

// A line of type 5 (belonging to no spline, so never laid again) straight across x = 4.5, on layer 2,
// its crossings not computed.
C3DLine Across(const ZBaseMesh& m, int id, int type = C3DLine::kFitSpline) {
    // The line meets the test path from (0.5, 2.3) to (5.5, 2.7) near (4.55, 2.62), well away from
    // the ridge. The source type is that of a spline even when the line is made a dart, so a dart
    // made here is not cut again either and stays where it is as an obstacle.
    C3DLine l = cutfix::Section(m, Pnt3(4.5, 0.4, 0), Pnt3(4.6, 5.6, 0), id, 2, type);
    l.sourceType = C3DLine::kFitSpline;
    return l;
}

}  // namespace

TEST(ModelTemplates, EncodeThenDecodeKeepsTheLines) {
    ZModel m;
    TwoLines(m);
    CGxTemplate t;
    ASSERT_TRUE(m.EncodeGxTemplate(t));
    ASSERT_EQ(t.m_Lines.size(), 3u);
    EXPECT_EQ(t.m_Lines[0].m_FaceIds.size(), 3u);  // start, the last crossing on the end face, end
    EXPECT_EQ(t.m_Lines[0].m_Flags, CPtnLineInfo::kSymmetricFather);
    ASSERT_EQ(t.m_Splines.size(), 1u);
    // through the stream form as well
    CmemStream s;
    ASSERT_TRUE(t.SaveGxTpMessage(s));
    CGxTemplate back;
    float version = 0;
    ASSERT_TRUE(back.LoadGxTpMessage(s, version));

    ZModel d;
    // The decoding model needs the same mesh, since the template names its faces by id.
    d.m_Model = m.m_Model;
    ASSERT_TRUE(d.DecodeGxTemplateOfCutlines(back));
    ASSERT_EQ(d.m_CutLine.GetCLineSize(), 2u);
    const C3DLine& a = d.m_CutLine.GetCLine(0);
    const C3DLine& b = d.m_CutLine.GetCLine(1);
    EXPECT_EQ(a.id, 5);
    EXPECT_EQ(a.layer, 2);
    EXPECT_EQ(a.type, 0);
    EXPECT_TRUE(a.symLine);
    EXPECT_EQ(a.cf[0], 0);
    EXPECT_EQ(a.cf[1], 1);
    EXPECT_PNT_NEAR(a.cpt[0], Pnt3(0.6, 0.2, 0), 1e-12);
    EXPECT_PNT_NEAR(a.cpt[1], Pnt3(0.2, 0.6, 0), 1e-12);
    ASSERT_EQ(a.edges.size(), 1u);
    EXPECT_EQ(a.edges[0], m.m_Model.GetSharedEdgeOf2Faces(0, 1));
    EXPECT_EQ(a.subClines[0].id, 50);
    EXPECT_EQ(b.id, 6);
    EXPECT_EQ(b.type, 1);
    EXPECT_EQ(b.layer, 3);
    ASSERT_EQ(b.subClines.size(), 2u);
    EXPECT_EQ(b.subClines[1].id, 61);
    EXPECT_PNT_NEAR(b.cpt[0], Pnt3(1.6, 0.2, 0), 1e-12);
    EXPECT_PNT_NEAR(b.cpt[1], Pnt3(1.3, 0.8, 0), 1e-12);  // the two segments joined
    // One above the highest line id, 6; the segment ids 50, 60 and 61 do not count towards it.
    EXPECT_EQ(d.m_CutLine.GetMaxId(), 7);
    ASSERT_EQ(d.m_FitSplines.size(), 1u);
    ASSERT_EQ(d.m_FitSplines[0].size(), 2);  // an open spline takes its last line's end too
    EXPECT_PNT_NEAR(d.m_FitSplines[0].GetCtrlPt(1), Pnt3(0.2, 0.6, 0), 1e-12);
    EXPECT_EQ(d.m_FitSplines[0].GetLayerIndex(), 2);
    EXPECT_EQ(d.m_NewClines.size(), 3u) << "the segments are rebuilt from the decoded lines";
}

TEST(ModelTemplates, PathOverFacesThatDoNotMeetFailsAndChangesNothing) {
    ZModel m;
    TwoLines(m);
    CGxTemplate t;
    m.EncodeGxTemplate(t);
    t.m_Lines[2].m_FaceIds[0] = 20;  // far from face 3
    // A face and its coordinates are added together so that both lists stay equally long, and 20
    // is a valid face of the 32 in the grid. What remains to fail is the step between two faces
    // without a common edge.
    t.m_Lines[2].m_FaceIds.push_back(3);
    t.m_Lines[2].m_Barys.push_back(Pnt3(1, 0, 0));
    const unsigned lines = m.m_CutLine.GetCLineSize();
    EXPECT_FALSE(m.DecodeGxTemplateOfCutlines(t));
    EXPECT_EQ(m.m_CutLine.GetCLineSize(), lines);
    EXPECT_EQ(m.m_FitSplines[0].size(), 0);  // the splines as they were

    // a spline naming a line the template does not hold fails the same way
    CGxTemplate u;
    // Encoded afresh because t is already damaged; here the bad line id is the only thing wrong.
    m.EncodeGxTemplate(u);
    u.m_Splines[0].m_LineIds.push_back(99);
    EXPECT_FALSE(m.DecodeGxTemplateOfCutlines(u));
    EXPECT_EQ(m.m_CutLine.GetCLine(1).subClines.size(), 2u);
}

TEST(ModelTemplates, PieceCheckAndMergedTextureCoordinates) {
    ZModel m;
    TwoLines(m);
    cvector<int> states;
    // Without any pieces the check succeeds with an empty state list, whereas the merge below has
    // nothing to merge and fails.
    EXPECT_EQ(m.CheckUnwrappedMeshValForTpl(states), 1);
    EXPECT_EQ(states.size(), 0u);
    CToyMesh out;
    EXPECT_FALSE(m.MergeUnwrappedMeshUV(out, 100));

    AddPieces(m, {1, 2, 3});
    // piece 1 keeps line 5 in both networks; piece 2 has no cut lines; piece 3 names line 9
    m.GetUnwrappedMesh(0)->m_Ori3DCline.AddCLine(m.m_CutLine.GetCLine(0));
    C3DLine own;
    own.fatherId = 5;
    m.GetUnwrappedMesh(0)->m_3DCline.AddCLine(own);
    m.GetUnwrappedMesh(2)->m_Ori3DCline.AddCLine(m.m_CutLine.GetCLine(0));
    own.fatherId = 9;
    m.GetUnwrappedMesh(2)->m_3DCline.AddCLine(own);
    // The overall result is 0 although only the third piece has state 0: state 1 means the father
    // lines were found, and 2 that the piece has no lines to check.
    EXPECT_EQ(m.CheckUnwrappedMeshValForTpl(states), 0);
    ASSERT_EQ(states.size(), 3u);
    EXPECT_EQ(states[0], 1);
    EXPECT_EQ(states[1], 2);
    EXPECT_EQ(states[2], 0);

    // Setting the length by hand and marking it as calculated fixes the texture scale at 1, so the
    // expected coordinates are plain piece sizes.
    m.m_bTexLengthCalculated = true;
    m.m_TexLength = 1;
    ASSERT_TRUE(m.MergeUnwrappedMeshUV(out, 100));
    ASSERT_EQ(out.GetVSize(), 3 * 4);  // three 1 x 1 pieces of four vertices
    for (int p = 0; p < 3; ++p) {
        double lo = 1e300, hi = -1e300, v = 0;
        for (int k = 0; k < 4; ++k) {
            const Pnt2 uv = out.GetV(p * 4 + k).UV();
            lo = std::min(lo, uv.x), hi = std::max(hi, uv.x), v += uv.y;
        }
        // Pieces are set side by side in u with a gap of 0.1, giving 0 to 1, 1.1 to 2.1 and 2.2 to
        // 3.2. In v each is centred on 0, hence the zero mean over its four vertices.
        EXPECT_NEAR(lo, 1.1 * p, 1e-12) << p;
        EXPECT_NEAR(hi, 1.1 * p + 1, 1e-12) << p;
        EXPECT_NEAR(v / 4, 0, 1e-12) << p;
    }
}

TEST(ModelTemplates, RecreatedSplineLinesFollowTheChangedMesh) {
    // kUntouched and kRestored lead to the same checks, since a line that was tried and put back
    // must look exactly like one never tried. The names only record which way each case is
    // expected to take.
    enum Change { kRegenerated, kUntouched, kRestored };
    struct Case {
        const char* name;
        int splineLayer;
        bool planeCut;
        bool crossed;  // a line of the layer lies across the new path
        bool noFaces;  // the spline cannot be sampled
        Change change;
    } cases[] = {
        {"on the current layer", 2, false, false, false, kRegenerated},
        {"on another layer", 3, false, false, false, kUntouched},
        {"cut by planes", 2, true, false, false, kUntouched},
        {"crossing a line when laid again", 2, false, true, false, kRestored},
        {"that cannot be sampled", 2, false, false, true, kRestored},
    };
    const ZBaseMesh flat = Flat(), raised = Raised();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZModel m;
        SetMesh(m, flat);
        m.SetCurLayerId(2);
        const Pnt3 ends[2] = {Pnt3(0.5, 2.3, 0), Pnt3(5.5, 2.7, 0)};
        cvector<Pnt3> pts;
        cvector<int> faces;
        for (const Pnt3& p : ends) pts.push_back(p), faces.push_back(cutfix::FaceOf(flat, p));
        C3DSpline s(pts, faces, c.splineLayer, false);
        // The control data must be generated before the spline's line can be added to the network.
        // Every case starts with a good line on the flat mesh.
        ASSERT_TRUE(s.GenerateCtrlFacesAndCtrlPtsOf3DSplClines(flat, 0));
        ASSERT_TRUE(m.Add3DSplineClinesToCutLine(s, false));
        ASSERT_EQ(m.m_CutLine.GetCLineSize(), 1u);
        // These changes come after the line has been laid and before the spline is stored, so they
        // affect only the later recreation, not the path that has to be kept.
        if (c.planeCut) s.SetCuttingPlaneMethod();
        if (c.noFaces) s.m_CtrlFaces.clear();
        m.m_FitSplines.push_back(s);
        if (c.crossed) {
            m.m_CutLine.AddCLine(Across(flat, 50));
            // Raises the id counter to the id of the added line, so that ids handed out during the
            // recreation cannot collide with 50.
            m.m_CutLine.SetMaxId(50);
        }
        const C3DLine before = m.m_CutLine.GetCLine(0);
        const int maxId = m.m_CutLine.GetMaxId();

        SetMesh(m, raised);
        // Starts with the wrong size and all true, so that both the resizing and the clearing of
        // the flags are tested.
        cvector<bool> flags(7, true);
        m.RecreateLinesForTemplate(flags);
        ExpectAllFalse(flags, m.m_CutLine.GetCLineSize());
        ASSERT_EQ(m.m_CutLine.GetCLineSize(), c.crossed ? 2u : 1u);
        const C3DLine& l = m.m_CutLine.GetCLine(0);
        EXPECT_EQ(l.id, before.id);
        EXPECT_EQ(l.type, before.type);
        EXPECT_EQ(l.layer, c.splineLayer) << "back on its layer";
        EXPECT_TRUE(l.interClineIds.empty());
        if (c.change == kRegenerated) {
            ExpectLaidOnRaised(raised, l);
            // Both ends lie outside the raised strip from x = 2 to x = 4, so they keep their place
            // even on the changed mesh.
            EXPECT_PNT_NEAR(l.cpt[0], pts[0], 1e-12);
            EXPECT_PNT_NEAR(l.cpt[1], pts[1], 1e-12);
            // Laying the line again uses up new ids although the line itself keeps its old one, so
            // the counter has moved on.
            EXPECT_GT(m.m_CutLine.GetMaxId(), maxId);
        } else {
            ExpectSamePath(l, before);  // never left without a path
        }
        if (c.crossed) {
            EXPECT_TRUE(m.m_CutLine.GetCLine(1).interClineIds.empty()) << "no trace of the trial";
        }
    }
}

TEST(ModelTemplates, RecreatedStraightLinesAreCutAgainInTheirPlane) {
    // A line is cut again only if it is on the current layer, has a normal, has no crossing
    // recorded, does not come from a spline and would not run across another line of the layer.
    // Each refused case breaks one of these conditions.
    struct Case {
        const char* name;
        int type, sourceType, layer;
        bool normal, crossing;
        int across;  // the type of a line of the layer across the new path, -1 for none
        bool recut;
    } cases[] = {
        {"cutting line", C3DLine::kCuttingLine, -1, 2, true, false, -1, true},
        {"dart of a cut line", C3DLine::kDart, 0, 2, true, false, -1, true},
        {"dart of a spline", C3DLine::kDart, C3DLine::kFitSpline, 2, true, false, -1, false},
        {"on another layer", C3DLine::kCuttingLine, -1, 3, true, false, -1, false},
        {"without a normal", C3DLine::kCuttingLine, -1, 2, false, false, -1, false},
        {"with a crossing", C3DLine::kCuttingLine, -1, 2, true, true, -1, false},
        {"that would cross a spline line", C3DLine::kCuttingLine, -1, 2, true, false, C3DLine::kFitSpline, false},
        {"that would cross a dart", C3DLine::kCuttingLine, -1, 2, true, false, C3DLine::kDart, false},
    };
    const ZBaseMesh flat = Flat(), raised = Raised();
    const Pnt3 a(0.5, 2.3, 0), b(5.5, 2.7, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZModel m;
        SetMesh(m, flat);
        m.SetCurLayerId(2);
        C3DLine l = cutfix::Section(flat, a, b, 7, c.layer, c.type);
        l.sourceType = c.sourceType;
        // The normal is that of the upright plane through both ends, which is the plane the line
        // is cut in again. A default Pnt3 stands for a line without one.
        l.norm = c.normal ? cutfix::FlatNormal(a, b) : Pnt3();
        if (c.crossing) {
            l.AddInterPt(Pnt3(3, 2.5, 0));
            l.SetInterClineId(99);
            l.Setinterpinfid(l.cf[0]);
        }
        m.m_CutLine.AddCLine(l);
        if (c.across >= 0) m.m_CutLine.AddCLine(Across(flat, 8, c.across));
        m.m_CutLine.SetMaxId(8);
        const unsigned lines = m.m_CutLine.GetCLineSize();

        SetMesh(m, raised);
        cvector<bool> flags;
        m.RecreateLinesForTemplate(flags);
        ExpectAllFalse(flags, lines);
        ASSERT_EQ(m.m_CutLine.GetCLineSize(), lines) << "the trial line is gone";
        const C3DLine& r = m.m_CutLine.GetCLine(0);
        EXPECT_EQ(r.id, 7);
        EXPECT_EQ(r.layer, c.layer);
        // The ends are compared with tolerance 0: cutting again replaces only the path between
        // them.
        EXPECT_PNT_NEAR(r.cpt[0], a, 0);
        EXPECT_PNT_NEAR(r.cpt[1], b, 0);
        EXPECT_EQ(r.interClineIds.size(), c.crossing ? 1u : 0u);
        if (c.recut) {
            ExpectLaidOnRaised(raised, r);
            // in the vertical plane through both ends
            for (const Pnt3& p : r.ipts) EXPECT_NEAR((p - a).dotmultiple(l.norm), 0, 1e-9);
        } else {
            // l is the copy made before the mesh changed, so it still holds the flat path to
            // compare with.
            ExpectSamePath(r, l);
        }
        if (c.across >= 0) {
            EXPECT_TRUE(m.m_CutLine.GetCLine(1).interClineIds.empty()) << "no trace of the trial";
        }
    }
}
