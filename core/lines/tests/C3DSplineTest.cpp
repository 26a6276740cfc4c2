// Surface spline record: closing rule, copies, class ids, lengths over its cut lines, and its records.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/lines/C3DSpline.h"
#include "core/lines/tests/LineFixtures.h"
#include "qorb/Stream.h"

using qorb::C3DLine;
using qorb::C3DSpline;
using qorb::cvector;
using qorb::Pnt3;

namespace {

// Copies into a std::vector so that whole lists can be compared, and printed on failure, by
// EXPECT_EQ.
template <class T>
std::vector<T> Vec(const cvector<T>& v) {
    return std::vector<T>(v.begin(), v.end());
}

cvector<Pnt3> Pts(std::initializer_list<Pnt3> l) {
    cvector<Pnt3> v;
    for (const Pnt3& p : l) v.push_back(p);
    return v;
}

cvector<int> Ints(std::initializer_list<int> l) {
    cvector<int> v;
    for (int x : l) v.push_back(x);
    return v;
}

// A spline with every stored field set to something other than its default.
C3DSpline Filled() {
    // The three faces and three barycentric triples match the three control points, and three
    // divisions go with two inner division points. Values such as 1/3 and -1e-7 make the text form
    // carry long and very small numbers.
    C3DSpline s(Pts({Pnt3(0, 0, 0), Pnt3(1, 0.5, 0), Pnt3(2, 0, 0.25)}), Ints({3, 4, 5}), 2, false);
    s.SetClineIdOf3DSpline(Ints({7, 9}));
    s.SetID(11);
    s.SetDartFlag(true);
    s.SetCuttingPlaneMethod();
    s.m_CtrlBary = Pts({Pnt3(0.2, 0.3, 0.5), Pnt3(1.0 / 3, 1.0 / 3, 1.0 / 3), Pnt3(0, 0, 1)});
    s.m_nDivCount = 3;
    s.m_DivPts = Pts({Pnt3(0.5, 0.1, 0), Pnt3(1.5, 0.2, -1e-7)});
    s.SetName("neck_line");
    return s;
}

// Pass division as false for record forms that do not hold the division fields. The id, the name
// and the cutting-plane flag are not compared here, so tests that need them check them separately.
void ExpectStoredEqual(const C3DSpline& a, const C3DSpline& b, bool division = true) {
    ASSERT_EQ(a.GetCtrlPtCount(), b.GetCtrlPtCount());
    for (int k = 0; k < a.GetCtrlPtCount(); ++k) EXPECT_PNT(a.GetCtrlPt(k), b.GetCtrlPt(k));
    EXPECT_EQ(a.GetMode(), b.GetMode());
    EXPECT_EQ(Vec(a.m_CtrlFaces), Vec(b.m_CtrlFaces));
    EXPECT_EQ(Vec(a.m_ClineIds), Vec(b.m_ClineIds));
    EXPECT_EQ(a.GetLayerIndex(), b.GetLayerIndex());
    ASSERT_EQ(a.m_CtrlBary.size(), b.m_CtrlBary.size());
    for (unsigned k = 0; k < a.m_CtrlBary.size(); ++k) EXPECT_PNT(a.m_CtrlBary[k], b.m_CtrlBary[k]);
    EXPECT_EQ(a.IsDartSpl(), b.IsDartSpl());
    if (division) {
        EXPECT_EQ(a.m_nDivCount, b.m_nDivCount);
        ASSERT_EQ(a.m_DivPts.size(), b.m_DivPts.size());
        for (unsigned k = 0; k < a.m_DivPts.size(); ++k) EXPECT_PNT(a.m_DivPts[k], b.m_DivPts[k]);
    }
}

}  // namespace

TEST(C3DSpline, NewSplineIsAFeatureLineWithNothingToLookUp) {
    C3DSpline s;
    EXPECT_EQ(s.GetLayerIndex(), -1);
    EXPECT_EQ(s.GetID(), -1);
    EXPECT_TRUE(s.IsFeatureLine());
    EXPECT_EQ(s.m_nDivCount, 1);
    EXPECT_EQ(s.ClassID(), 0xC13F5697u);
    s.SetLayerIndex(0);
    EXPECT_FALSE(s.IsFeatureLine());

    C3DSpline t(Pts({Pnt3(0, 0, 0), Pnt3(1, 0, 0)}), Ints({4, 6}), 1, false);
    t.SetClineIdOf3DSpline(Ints({8}));
    EXPECT_EQ(t.GetCLineId(0), 8);
    // One id is stored, so indices 1 and -1 are both out of range and give -1; the face lookup
    // below does the same for index 2.
    EXPECT_EQ(t.GetCLineId(1), -1);
    EXPECT_EQ(t.GetCLineId(-1), -1);
    EXPECT_EQ(t.GetCtrlFaceIdx(2), -1);
    // Despite the name, the result is the position in the id list: id 8 is entry 0, and an id that
    // is not listed gives -1.
    EXPECT_EQ(t.GetClineIdBySplId(8), 0);
    EXPECT_EQ(t.GetClineIdBySplId(5), -1);
    EXPECT_TRUE(t.IsClineInSplArray(8));
    // A face index of -1 is ignored and the earlier face 6 stays; the valid index 2 replaces it.
    t.SetCtrlFaceIdx(1, -1);
    EXPECT_EQ(t.GetCtrlFaceIdx(1), 6);
    t.SetCtrlFaceIdx(1, 2);
    EXPECT_EQ(t.GetCtrlFaceIdx(1), 2);
}

TEST(C3DSpline, Generate3DSplineClosesOnlyFourOrMorePointsWhoseEndsMeet) {
    // Closing needs the flag, at least four points and a small gap between the ends: 0.0005 is
    // close enough, 0.002 is not. The first row meets all three conditions, so four points become
    // three and the mode changes from 1 to 4. Each other row breaks one condition and keeps its
    // points.
    struct Case {
        bool close;
        int count;
        double gap;
        int points;
        unsigned mode;
    } cases[] = {{true, 4, 0.0005, 3, 4}, {true, 3, 0.0005, 3, 1}, {true, 4, 0.002, 4, 1}, {false, 4, 0.0005, 4, 1}};
    for (const Case& c : cases) {
        cvector<Pnt3> pts;
        // The points before the last are (0, 0), (1, 1), (4, 2) with coordinates swapped to (k, k
        // * k), and the last lies gap away from the first, so gap alone decides whether the ends
        // meet.
        for (int k = 0; k + 1 < c.count; ++k) pts.push_back(Pnt3(k, k * k, 0));
        pts.push_back(Pnt3(c.gap, 0, 0));
        cvector<int> faces;
        for (int k = 0; k < c.count; ++k) faces.push_back(k);
        C3DSpline s(pts, faces, 0, c.close);
        EXPECT_EQ(s.GetCtrlPtCount(), c.points) << c.count << " " << c.gap;
        EXPECT_EQ(s.GetMode(), c.mode) << c.count << " " << c.gap;
        EXPECT_EQ(s.GetCtrlFaceCount(), c.points);  // the face of a dropped point goes with it
        EXPECT_EQ(int(s.m_CtrlMarks.size()), c.points);
    }
}

TEST(C3DSpline, VirtualAssignmentTakesOnlySurfaceSplinesAndCreateMeDropsIdAndPath) {
    C3DSpline s = Filled();
    s.m_PathPts = Pts({Pnt3(1, 1, 1)});
    s.m_PathFaces = Ints({3});
    s.m_SegPtCounts = Ints({0});

    C3DSpline before = Filled();
    C3DSpline target = Filled();
    qorb::CSpline other;
    other.AddCtrlPt(Pnt3(5, 5, 5));
    // Casting both sides to the base class makes the assignment go through CGeoEntity. A plain
    // CSpline is not a surface spline, so target has to keep all its own data, id included.
    static_cast<qorb::CGeoEntity&>(target) = static_cast<const qorb::CGeoEntity&>(other);
    ExpectStoredEqual(target, before);
    EXPECT_EQ(target.GetID(), 11);

    // The caller owns the object CreateMe returns, hence the unique_ptr.
    std::unique_ptr<qorb::CGeoEntity> made(s.CreateMe());
    ASSERT_EQ(made->ClassID(), qorb::kClassId3DSpline);
    const C3DSpline& copy = static_cast<const C3DSpline&>(*made);
    ExpectStoredEqual(copy, s);
    EXPECT_EQ(copy.GetID(), -1);
    EXPECT_TRUE(copy.m_PathPts.empty());
    EXPECT_TRUE(copy.m_PathFaces.empty());
    // The segment counts are copied although the path points and faces they describe are dropped,
    // so the path has to be generated again before the counts mean anything.
    EXPECT_EQ(Vec(copy.m_SegPtCounts), Vec(s.m_SegPtCounts));
    EXPECT_EQ(copy.IsCuttingPlaneMethod(), true);
    EXPECT_EQ(copy.GetName(), s.GetName());

    // Copies made while a list of splines grows keep what is saved with them.
    cvector<C3DSpline> list;
    for (int k = 0; k < 5; ++k) list.push_back(s);
    ExpectStoredEqual(list[0], s);
    EXPECT_EQ(list[0].GetID(), 11);
}

TEST(C3DSpline, ExSplineKeepsTheBaseSplineIdentityAndItsMode) {
    qorb::CSpline base;
    base.AddCtrlPt(Pnt3(1, 2, 3));
    qorb::ExSpline e(base, qorb::ExSpline::kMultiMid);
    EXPECT_TRUE(e.IsMultiMid());
    EXPECT_FALSE(e.IsSingle() || e.IsMultiFront() || e.IsMultiBack());
    qorb::ExSpline copy(e);
    EXPECT_EQ(copy.GetExSpMode(), 2u);
    qorb::ExSpline assigned;
    assigned = e;
    EXPECT_TRUE(assigned.IsMultiMid());
    EXPECT_EQ(assigned.GetCtrlPtCount(), 1);
    // An ExSpline reports the class id of a plain spline, so the id cannot tell the two apart.
    // CreateMe goes further and returns a plain CSpline, losing the mode, as the dynamic_cast
    // shows.
    EXPECT_EQ(e.ClassID(), qorb::kClassIdSpline);
    std::unique_ptr<qorb::CGeoEntity> made(e.CreateMe());
    EXPECT_EQ(made->ClassID(), qorb::kClassIdSpline);
    EXPECT_EQ(dynamic_cast<qorb::ExSpline*>(made.get()), nullptr);
    EXPECT_TRUE(qorb::ExSpline(base).IsSingle());
}

TEST(C3DSpline, LengthsPointsAndDivisionsRunOverTheCutLines) {
    C3DSpline s;
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_EQ(s.GetLength(3), 0);
    Pnt3 p;
    EXPECT_FALSE(s.GetPointByLength(0, p));
    // Without cut lines there is nothing to divide: the requested 4 is put back to 1 and no points
    // are made.
    s.m_nDivCount = 4;
    s.ComputeEvenDividedPoints();
    EXPECT_EQ(s.m_nDivCount, 1);
    EXPECT_TRUE(s.m_DivPts.empty());

    // Two straight lines of lengths 4 and 6 joined at x = 4, so a length along the spline equals
    // x. The first runs from face 0 to face 1, the second from face 1 to face 2.
    s.m_Clines.push_back(linefix::Line(Pnt3(0, 0, 0), 0, Pnt3(4, 0, 0), 1));
    s.m_Clines.push_back(linefix::Line(Pnt3(4, 0, 0), 1, Pnt3(10, 0, 0), 2));
    EXPECT_DOUBLE_EQ(s.GetLength(), 10);
    // GetLength() without an index also stores the total in m_dLength.
    EXPECT_DOUBLE_EQ(s.m_dLength, 10);
    EXPECT_DOUBLE_EQ(s.GetLength(0), 4);
    // An index past the last line gives the whole length.
    EXPECT_DOUBLE_EQ(s.GetLength(7), 10);
    EXPECT_FALSE(s.GetPointByLength(-0.1, p));
    // The full length is still a valid position and gives the end point, while 0.00002 more is
    // refused.
    ASSERT_TRUE(s.GetPointByLength(10, p));
    EXPECT_PNT(p, Pnt3(10, 0, 0));
    EXPECT_FALSE(s.GetPointByLength(10.00002, p));
    int face = 7;
    // Length 5 is 1 unit into the second line, which starts in face 1. A length past the end
    // returns false and resets the face to -1, so the old value cannot be mistaken for a result.
    ASSERT_TRUE(s.GetCtrlPtsAndFaceIdUsingLength(5, p, face));
    EXPECT_DOUBLE_EQ(p.x, 5);
    EXPECT_EQ(face, 1);
    EXPECT_FALSE(s.GetCtrlPtsAndFaceIdUsingLength(11, p, face));
    EXPECT_EQ(face, -1);

    s.m_nDivCount = 4;
    s.ComputeEvenDividedPoints();
    ASSERT_EQ(s.m_DivPts.size(), 3u);
    EXPECT_DOUBLE_EQ(s.m_DivPts[0].x, 2.5);
    EXPECT_DOUBLE_EQ(s.m_DivPts[1].x, 5);
    EXPECT_DOUBLE_EQ(s.m_DivPts[2].x, 7.5);
    s.m_nDivCount = 1;
    s.ComputeEvenDividedPoints();
    // One part has no inner points, so the three from the earlier division must be cleared.
    EXPECT_TRUE(s.m_DivPts.empty());
}

// ---- records ----

namespace {

// Writes s with save, appends a sentinel, reads into a fresh spline with load, and checks that the
// reader stopped exactly at the sentinel.
template <class Save, class Load>
C3DSpline RoundTrip(const C3DSpline& s, bool text, Save save, Load load) {
    qorb::CmemStream m;
    // The mode is set before anything is written, so the record, the sentinel and the reading all
    // use the same form.
    m.SetAsciiMode(text);
    save(s, m);
    m << "ZZZZ";
    C3DSpline r;
    // A value Filled does not use: a form without divisions has to leave the 9 in place.
    r.m_nDivCount = 9;
    EXPECT_TRUE(load(r, m));
    char tag[4] = {};
    // A reader that stops early or runs on leaves other bytes here than the sentinel.
    EXPECT_EQ(m.read(tag, 4), 4u);
    EXPECT_EQ(std::string(tag, 4), "ZZZZ");
    return r;
}

}  // namespace

TEST(C3DSplineRecord, DesignFileFormRoundTripsInBothModesAndOlderVersionsStopBeforeDivisions) {
    const C3DSpline s = Filled();
    for (bool text : {false, true}) {
        C3DSpline r = RoundTrip(
            s, text, [](const C3DSpline& a, qorb::CmemStream& m) { a.SaveV100(m); },
            [text](C3DSpline& b, qorb::CmemStream& m) { return b.LoadWY(m, 3.0f, CString(), !text); });
        ExpectStoredEqual(r, s);
        EXPECT_EQ(r.GetID(), 11);
        EXPECT_TRUE(r.IsCuttingPlaneMethod());
        EXPECT_EQ(r.GetName(), s.GetName());
    }
    // Before 3.0 the record ends after the cutting-plane flag.
    qorb::CmemStream m;
    // Writes the full record but reads it as version 2.5, so the division fields stay unread in
    // the stream and r keeps its 9.
    s.SaveV100(m);
    C3DSpline r;
    r.m_nDivCount = 9;
    ASSERT_TRUE(r.LoadWY(m, 2.5f, CString(), true));
    ExpectStoredEqual(r, s, false);
    EXPECT_EQ(r.m_nDivCount, 9);
    EXPECT_TRUE(r.m_DivPts.empty());
}

TEST(C3DSplineRecord, EmptyListsAreACountAndTheirNewlines) {
    C3DSpline s;
    qorb::CmemStream base, whole;
    base.SetAsciiMode(true);
    whole.SetAsciiMode(true);
    // The cast selects the CSpline record, which the surface record begins with; whatever follows
    // it belongs to C3DSpline.
    static_cast<const qorb::CSpline&>(s).SaveV100(base);
    s.SaveV100(whole);
    std::string all = linefix::Bytes(whole), head = linefix::Bytes(base);
    ASSERT_EQ(all.compare(0, head.size(), head), 0);
    // In order: no faces, no line ids, layer -1, id -1, no barycentrics, dart flag 0,
    // cutting-plane flag 0, division count 1 and no division points.
    EXPECT_EQ(all.substr(head.size()), "0\n\n0\n\n-1\n\n-1\n\n0\n0\n0\n1\n0\n");
}

TEST(C3DSplineRecord, EarlyDesignFilesReadTheFieldsOfTheirVersion) {
    const C3DSpline s = Filled();
    // The rows lie on both sides of the format changes: barycentrics and the dart flag are absent
    // at 1.0014 and present at 1.0016, the cutting-plane flag is there at 1.0096 and the id at
    // 1.012.
    struct Case {
        float version;
        bool id, bary, cut;
    } cases[] = {{1.001f, false, false, false},
                 {1.0014f, false, false, false},
                 {1.0016f, false, true, false},
                 {1.0096f, false, true, true},
                 {1.012f, true, true, true}};
    for (const Case& c : cases) {
        // An early file holds only the fields of its version, without separators.
        qorb::CmemStream m;
        m.SetAsciiMode(true);
        static_cast<const qorb::CSpline&>(s).SaveV100(m);
        m << " " << s.m_CtrlFaces.size();
        for (int f : s.m_CtrlFaces) m << " " << f;
        m << " " << s.m_ClineIds.size();
        for (int id : s.m_ClineIds) m << " " << id;
        m << " " << s.GetLayerIndex();
        // The id came with a later version than the barycentrics but is stored ahead of them, so
        // the reader must decide on it first or all later fields shift.
        if (c.id) m << " " << s.GetID();
        if (c.bary) {
            m << " " << s.m_CtrlBary.size();
            for (const Pnt3& p : s.m_CtrlBary) m << " " << p.x << " " << p.y << " " << p.z;
            m << " " << s.IsDartSpl();
        }
        if (c.cut) m << " " << s.IsCuttingPlaneMethod();
        m << " ZZZZ";
        C3DSpline r;
        ASSERT_TRUE(r.LoadV100(m, c.version, CString())) << c.version;
        EXPECT_EQ(Vec(r.m_CtrlFaces), Vec(s.m_CtrlFaces));
        EXPECT_EQ(Vec(r.m_ClineIds), Vec(s.m_ClineIds));
        EXPECT_EQ(r.GetLayerIndex(), 2);
        EXPECT_EQ(r.GetID(), c.id ? 11 : -1) << c.version;
        EXPECT_EQ(r.m_CtrlBary.size(), c.bary ? 3u : 0u) << c.version;
        EXPECT_EQ(r.IsDartSpl(), c.bary) << c.version;
        EXPECT_EQ(r.IsCuttingPlaneMethod(), c.cut) << c.version;
        char tag[4] = {};
        m.read(tag, 4);
        EXPECT_EQ(std::string(tag, 4), "ZZZZ") << c.version;
    }
    C3DSpline r = Filled();
    qorb::CmemStream empty;
    // Version 1.0 on an empty stream succeeds and leaves the spline as it was.
    EXPECT_TRUE(r.LoadV100_single(empty, 1.0f, CString()));
    ExpectStoredEqual(r, Filled());
}

TEST(C3DSplineRecord, OlderAndTemplateFormsRoundTrip) {
    const C3DSpline s = Filled();
    for (bool text : {false, true}) {
        C3DSpline r = RoundTrip(
            s, text, [](const C3DSpline& a, qorb::CmemStream& m) { a.Save(m); },
            [](C3DSpline& b, qorb::CmemStream& m) { return b.Load(m); });
        ExpectStoredEqual(r, s, false);
        EXPECT_EQ(r.m_nDivCount, 9);  // not in the older form

        C3DSpline t = RoundTrip(
            s, text, [](const C3DSpline& a, qorb::CmemStream& m) { a.SaveSplTp(m); },
            [](C3DSpline& b, qorb::CmemStream& m) { return b.LoadSplTp(m); });
        ExpectStoredEqual(t, s, false);
        EXPECT_TRUE(t.IsCuttingPlaneMethod());
    }
    // Template form B: the base spline's older record, faces, ids and layer.
    qorb::CmemStream b;
    static_cast<const qorb::CSpline&>(s).Save(b);
    // Face count 3 with faces 3, 4, 5, then 0u as the count of an empty id list, then layer 6.
    b << s.m_CtrlFaces.size() << 3 << 4 << 5 << 0u << 6;
    C3DSpline r;
    ASSERT_TRUE(r.LoadForTp_B(b));
    EXPECT_EQ(r.GetCtrlPtCount(), 3);
    EXPECT_EQ(Vec(r.m_CtrlFaces), Vec(s.m_CtrlFaces));
    EXPECT_TRUE(r.m_ClineIds.empty());
    EXPECT_EQ(r.GetLayerIndex(), 6);
}

TEST(C3DSplineRecord, TemplateReaderPassesOverUnknownTagsAndKeepsMissingFields) {
    qorb::CmemStream m;
    // XXXX and QQQQ carry no value and are skipped. ENDL ends the record, so the layer stays 5 and
    // the 8 after it is not taken.
    m << "XXXX" << "LYID" << 5 << "QQQQ" << "DTFG" << true << "ENDL" << "LYID" << 8;
    C3DSpline r;
    r.SetCuttingPlaneMethod();
    ASSERT_TRUE(r.LoadSplTp(m));
    EXPECT_EQ(r.GetLayerIndex(), 5);
    EXPECT_TRUE(r.IsDartSpl());
    EXPECT_TRUE(r.IsCuttingPlaneMethod());  // no "PCUT": kept
    qorb::CmemStream empty;
    EXPECT_TRUE(r.LoadSplTp(empty));
}

TEST(C3DSplineRecord, DamagedCountsRaiseAndADamagedBaseRecordFails) {
    qorb::CmemStream m;
    static_cast<const qorb::CSpline&>(Filled()).SaveV100(m);
    // Follows a good base record with a face count of 2147483647 and no faces, which has to raise
    // an exception.
    m << 0x7FFFFFFFu << "\n";
    C3DSpline r;
    EXPECT_THROW(r.LoadWY(m, 3.0f, CString(), true), qorb::IOException);

    // A division count that would size the division points at 48 GB; the most allowed reads.
    for (int divisions : {2000000000, C3DSpline::kMaxDivCount}) {
        SCOPED_TRACE(divisions);
        C3DSpline d = Filled();
        d.m_nDivCount = divisions;
        qorb::CmemStream dm;
        d.SaveV100(dm);
        C3DSpline back;
        // The limit is inclusive: kMaxDivCount itself reads back, and the larger count throws.
        if (divisions > C3DSpline::kMaxDivCount) {
            EXPECT_THROW(back.LoadWY(dm, 3.0f, CString(), true), qorb::IOException);
        } else {
            ASSERT_TRUE(back.LoadWY(dm, 3.0f, CString(), true));
            EXPECT_EQ(back.m_nDivCount, divisions);
        }
    }

    qorb::CmemStream bad;
    // An unknown key inside the base record makes the load return false, without an exception and
    // without changing the spline.
    bad << "SMOD " << 1 << "\n" << "JUNK " << 1 << "\n";
    C3DSpline t = Filled();
    EXPECT_FALSE(t.LoadWY(bad, 3.0f, CString(), true));
    ExpectStoredEqual(t, Filled());
}
