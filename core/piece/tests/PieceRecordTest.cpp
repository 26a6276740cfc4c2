// Piece records: exact text forms, round trips in every form with the exact end, unknown-tag
// policies, damaged counts, mark repair, 2D line division and pleat fold lines.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "core/piece/Annotations.h"
#include "core/piece/CWrinkle.h"
#include "core/mesh/ZBaseMesh.h"
#include "core/piece/LineRecords.h"
#include "qorb/Stream.h"

using namespace qorb;

namespace {

std::string Bytes(const CmemStream& s) { return std::string(reinterpret_cast<const char*>(s.data()), s.size()); }

const char kSentinel[] = "ZZZZ";

std::string Rest(CmemStream& s) {
    std::string out;
    char c;
    while (s.read(&c, 1) == 1) out += c;
    return out;
}

C3DLine SmallLine() {
    C3DLine l;
    l.cpt[0] = Pnt3(0.25, 0.5, 0);
    l.cpt[1] = Pnt3(0.75, 0.5, 0);
    l.cf[0] = 0;
    l.cf[1] = 1;
    l.edges.push_back(1);
    l.ipts.push_back(Pnt3(0.5, 0.5, 0));
    l.type = 1;
    l.id = 7;
    l.layer = 2;
    return l;
}

CMarkPoint Mark() {
    CMarkPoint m;
    m.kind = 3;
    m.size = 2.5;
    for (int i = 0; i < 9; ++i) {
        m.ctrlPts[i] = Pnt3(i, i + 0.5, -i);
        m.ctrlBary[i] = Pnt3(0.25, 0.25, 0.5);
    }
    m.face = 4;
    m.bary = Pnt3(0.125, 0.375, 0.5);
    m.basePt2D = Pnt3(3, 4, 0);
    m.show2D = true;
    m.show3D = false;
    return m;
}

CNotch2D Notch2D() {
    CNotch2D n;
    n.shape = 2;
    n.length = 7.5;
    n.lineIndex = 3;
    n.lineParam = 0.25;
    n.firstId = 11;
    n.secondId = 12;
    n.pts[0] = Pnt3(1, 2, 0);
    n.pts[1] = Pnt3(3, 4, 0);
    n.pts[2] = Pnt3(-1, 0.5, 0);
    return n;
}

_ButtonHole Hole() {
    _ButtonHole h;
    h.kind = 1;
    h.count = 4;
    h.step = Pnt3(0, 15, 0);
    h.position = Pnt3(10, 20, 0);
    h.angle = 12.5f;
    h.holeLength = 8;
    h.holeOffset = 1.5f;
    h.value3 = 0.1f;
    h.value4 = 2;
    h.holeWidth = 0.75f;
    h.value6 = 3;
    h.value7 = -4;
    return h;
}

CNotch3D Notch3D() {
    CNotch3D n;
    n.faces[0] = 1;
    n.faces[1] = 0;
    n.faces[2] = 1;
    for (int i = 0; i < 3; ++i) {
        n.uvw[i] = Pnt3(i, 1, 2);
        n.bary[i] = Pnt3(0.5, 0.25, 0.25);
        n.pts2D[i] = Pnt3(i * 2, 3, 0);
    }
    n.lines.push_back(SmallLine());
    n.clineId = 7;
    n.id2D = 9;
    n.ratio = 0.375;
    n.markId = 2;
    n.groupId = 5;
    n.shape = 1;
    return n;
}

CLineArray2D Line2D() {
    CLineArray2D l;
    l.clineId = 3;
    l.innerId = 4;
    l.lineType = 5;
    l.type = 6;
    l.direction = 1;
    l.flag = false;
    l.segments.push_back(Pnt4(0, 0, 1, 0));
    l.segments.push_back(Pnt4(1, 0, 1, 3));
    l.divisions = 2;
    l.divPoints.push_back(Pnt3(1, 1, 0));
    return l;
}

_clineInformIn2D Trace() {
    _clineInformIn2D t;
    t.edgeIds.push_back(4);
    t.edgeIds.push_back(5);
    t.vertexIds.push_back(2);
    t.lineArray.push_back(-3);
    t.clineId = 8;
    t.type = 2;
    t.lineType = 1;
    return t;
}

_FacePointInfo FacePoints() {
    _FacePointInfo f;
    f.faceIds.push_back(1);
    f.faceIds.push_back(0);
    f.bary.push_back(Pnt3(0.5, 0.5, 0));
    f.bary.push_back(Pnt3(0, 0, 1));
    f.pts2D.push_back(Pnt3(2, 3, 0));
    f.pts2D.push_back(Pnt3(4, 5, 0));
    return f;
}

CWrinkle Wrinkle() {
    CWrinkle w;
    w.kind = 2;
    w.point0 = Pnt3(1, 1, 0);
    w.firstAnchor = Pnt3(0, 10, 0);
    w.secondAnchor = Pnt3(0, 0, 0);
    w.firstLine = 1;
    w.secondLine = 2;
    w.point3 = Pnt3(5, 5, 0);
    w.point4 = Pnt3(6, 6, 0);
    w.foldCount = 2;
    w.firstSpacing = 4;
    w.secondSpacing = 6;
    w.width1 = 21;
    w.width2 = 22;
    w.value3 = 0.5;
    w.value4 = -0.5;
    w.UpdateParaLine();
    w.firstResults.push_back(Pnt3(7, 8, 0));
    w.secondResults.push_back(Pnt3(9, 10, 0));
    CSpline s;
    s.AddCtrlPt(Pnt3(0, 0, 0));
    s.AddCtrlPt(Pnt3(1, 2, 0));
    s.ChangeMode(1);
    w.splines.push_back(s);
    w.inserted = true;
    w.insertionValue = 3;
    return w;
}

// One record kind in one written form: writes the fixture, reads it into a fresh record, and writes
// that again (so every written field is compared by its bytes).
struct Form {
    const char* name;
    bool older;
    std::function<void(CStreamBaseO&)> save;
    std::function<bool(CStreamBaseI&, bool sep, CStreamBaseO& again)> loadAndSave;
};

template <class R>
Form Design(const char* name, R fixture) {
    return {name, false, [fixture](CStreamBaseO& os) { fixture.SaveV100(os); },
            [](CStreamBaseI& is, bool sep, CStreamBaseO& again) {
                R r;
                bool ok = r.LoadWY(is, 3.0f, CString("x.wy"), sep);
                r.SaveV100(again);
                return ok;
            }};
}

template <class R>
Form Older(const char* name, R fixture) {
    return {name, true, [fixture](CStreamBaseO& os) { fixture.Save(os); },
            [](CStreamBaseI& is, bool, CStreamBaseO& again) {
                R r;
                bool ok = r.Load(is);
                r.Save(again);
                return ok;
            }};
}

Form TraceDesign() {
    return {"trace", false, [](CStreamBaseO& os) { SaveV100(Trace(), os); },
            [](CStreamBaseI& is, bool sep, CStreamBaseO& again) {
                _clineInformIn2D t;
                bool ok = LoadWY(t, is, 3.0f, CString(), sep);
                SaveV100(t, again);
                return ok;
            }};
}

Form TraceOlder() {
    return {"trace older", true, [](CStreamBaseO& os) { Save(Trace(), os); },
            [](CStreamBaseI& is, bool, CStreamBaseO& again) {
                _clineInformIn2D t;
                bool ok = Load(t, is);
                Save(t, again);
                return ok;
            }};
}

std::vector<Form> AllForms() {
    return {Design("mark", Mark()),         Older("mark older", Mark()),
            Design("notch 2D", Notch2D()),  Design("button hole", Hole()),
            Design("notch 3D", Notch3D()),  Older("notch 3D older", Notch3D()),
            Design("2D line", Line2D()),    Older("2D line older", Line2D()),
            TraceDesign(),                  TraceOlder(),
            Design("face points", FacePoints()), Older("face points older", FacePoints()),
            Design("pleat", Wrinkle())};
}

}  // namespace

// Every record in every form and mode: read back it writes the same bytes, the reader succeeds and
// takes exactly the bytes written (the sentinel after the record is the next thing in the stream).
TEST(PieceRecords, RoundTripEveryFormExactly) {
    for (const Form& f : AllForms()) {
        for (bool text : {true, false}) {
            if (f.older && text) continue;  // the older forms have no separators: binary only
            SCOPED_TRACE(std::string(f.name) + (text ? " text" : " binary"));
            CmemStream s;
            s.SetAsciiMode(text);
            f.save(s);
            const std::string written = Bytes(s);
            s.write(kSentinel, 4);
            CmemStream again;
            again.SetAsciiMode(text);
            EXPECT_TRUE(f.loadAndSave(s, !text, again));
            EXPECT_EQ(Rest(s), kSentinel);
            EXPECT_EQ(Bytes(again), written);
        }
    }
}

TEST(PieceRecords, TextFormsByteForByte) {
    auto text = [](auto save) {
        CmemStream s;
        s.SetAsciiMode(true);
        save(s);
        return Bytes(s);
    };
    EXPECT_EQ(text([](CStreamBaseO& s) { Notch2D().SaveV100(s); }),
              "2DNH 2 7.5 3 0.25 11 12 1 2 0\n3 4 0\n-1 0.5 0\nENDN\n");
    EXPECT_EQ(text([](CStreamBaseO& s) { Hole().SaveV100(s); }),
              "HOLE 1 0 15 0\n10 20 0\n8 1.5 0.1 2 0.75 3 4 -4 12.5\nEND!\n");
    EXPECT_EQ(text([](CStreamBaseO& s) { Line2D().SaveV100(s); }),
              "PNTS 2\n0 0 1 0\n1 0 1 3\nFLAG 0\nCLID 3\nINID 4\nLNTY 5\nLDIR 1\nTYPE6\nNDIV 2\n1 1 0\nEND!");
    EXPECT_EQ(text([](CStreamBaseO& s) { SaveV100(Trace(), s); }),
              "EIDS 2\n4 5 VIDS 1\n2 LARR 1\n-3 CLID 8\nTYPE 2\nLNTP1\nEND!\n");
    EXPECT_EQ(text([](CStreamBaseO& s) { SaveV100(_clineInformIn2D(), s); }),
              "EIDS 0\nVIDS 0\nLARR 0\nCLID -1\nTYPE -1\nLNTP0\nEND!\n");
    EXPECT_EQ(text([](CStreamBaseO& s) { FacePoints().SaveV100(s); }),
              "FFID 2\n1 0 BARY 2\n0.5 0.5 0\n0 0 1\nFP2D 2\n2 3 0\n4 5 0\nENDF\n");
    std::string nine;
    for (int i = 0; i < 9; ++i) nine += "0 0 0\n";
    EXPECT_EQ(text([](CStreamBaseO& s) { CMarkPoint().SaveV100(s); }),
              "TYPE 2\nSIZE 1\nCTLP " + nine + "CBAR " + nine +
                  "FCID -1\nBARY 0 0 0\nBSPT -10000 -10000 -10000\nFG2D 0\nFG3D 0\nEEND\n");
    EXPECT_EQ(text([](CStreamBaseO& s) { CNotch3D().SaveV100(s); }),
              "FIDS -1 -1 -1\nUVWS 0 0 0\n0 0 0\n0 0 0\nBARY 0 0 0\n0 0 0\n0 0 0\nVT2D 0 0 0\n0 0 0\n0 0 0\n"
              "CLID 0\nID2D 0\nRATO 0\nMKID -1\nGPID -1\nTYPE 0\nLINE 0\nEND!\n");
    CWrinkle w;
    w.foldCount = 1;
    w.UpdateParaLine();
    EXPECT_EQ(text([&](CStreamBaseO& s) { w.SaveV100(s); }),
              "WBGN 1\n0 0 0\n0 0 0\n0 0 0\n-1\n-1\n0 0 0\n0 0 0\n1\n10\n10\n20\n20\n0\n0\n"
              "1\n0 0 0\n0 0 0\n0\n0\n0\n0\nWEND\n");
}

TEST(PieceRecords, BinaryButtonHoleMixesIntsFloatsAndDoubles) {
    CmemStream s;
    Hole().SaveV100(s);
    std::string b = Bytes(s);
    // "HOLE " int(1) " " 3 doubles "\n" 3 doubles "\n", six floats and one int each with a blank,
    // one float, the angle as a float and "\n", then "END!\n".
    ASSERT_EQ(b.size(), 5u + 5 + 2 * (24 + 3) + 7 * 5 + 5 + 5 + 5);
    EXPECT_EQ(b.substr(0, 9), std::string("HOLE \x01\0\0\0", 9));
    float angle;
    std::memcpy(&angle, b.data() + b.size() - 10, 4);
    EXPECT_EQ(angle, 12.5f);
    EXPECT_EQ(b.substr(b.size() - 6), "\nEND!\n");
}

// Marks, 2D lines and face points fail at a tag they do not know; notches, button holes, traces and
// pleats pass over it, 4 bytes at a time.
TEST(PieceRecords, UnknownTagPolicy) {
    struct Case {
        const char* name;
        std::string text;
        std::function<bool(CStreamBaseI&)> load;
        bool expected;
    } cases[] = {
        {"mark", "SIZE 3\nJUNKEEND\n", [](CStreamBaseI& s) { CMarkPoint m; return m.LoadWY(s, 3, "", false); }, false},
        {"mark older", "SIZE3 JUNKEEND", [](CStreamBaseI& s) { CMarkPoint m; return m.Load(s); }, false},
        {"2D line", "FLAG 1\nJUNKEND!", [](CStreamBaseI& s) { CLineArray2D l; return l.LoadWY(s, 3, "", false); }, false},
        {"face points", "JUNKENDF\n", [](CStreamBaseI& s) { _FacePointInfo f; return f.LoadWY(s, 3, "", false); }, false},
        {"notch 2D", "JUNKENDN\n", [](CStreamBaseI& s) { CNotch2D n; return n.LoadWY(s, 3, "", false); }, true},
        {"button hole", "JUNKEND!\n", [](CStreamBaseI& s) { _ButtonHole h; return h.LoadWY(s, 3, "", false); }, true},
        {"notch 3D", "JUNKEND!\n", [](CStreamBaseI& s) { CNotch3D n; return n.LoadWY(s, 3, "", false); }, true},
        {"trace", "JUNKEND!\n", [](CStreamBaseI& s) { _clineInformIn2D t; return LoadWY(t, s, 3, "", false); }, true},
        {"pleat", "JUNKWEND\n", [](CStreamBaseI& s) { CWrinkle w; return w.LoadWY(s, 3, "", false); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CmemStream s;
        s.SetAsciiMode(true);
        s.write(c.text.data(), unsigned(c.text.size()));
        EXPECT_EQ(c.load(s), c.expected);
    }
    // Passing over really continues: the values after the junk are taken.
    CmemStream s;
    s.SetAsciiMode(true);
    const char t[] = "JUNKCLID 8\nXXXXTYPE 4\nEND!\n";
    s.write(t, sizeof t - 1);
    _clineInformIn2D tr;
    EXPECT_TRUE(LoadWY(tr, s, 3, "", false));
    EXPECT_EQ(tr.clineId, 8);
    EXPECT_EQ(tr.type, 4);
}

// A count that is negative or larger than the stream could hold, or an index below -1, is damage:
// the reader raises the stream exception before it allocates.
TEST(PieceRecords, DamagedCountsAndIdsRaise) {
    struct Case {
        const char* text;
        std::function<void(CStreamBaseI&)> load;
    } cases[] = {
        {"PNTS -1\nEND!", [](CStreamBaseI& s) { CLineArray2D l; l.LoadWY(s, 3, "", false); }},
        {"PNTS 2000000000\nEND!", [](CStreamBaseI& s) { CLineArray2D l; l.LoadWY(s, 3, "", false); }},
        {"NDIV 900000000\nEND!", [](CStreamBaseI& s) { CLineArray2D l; l.LoadWY(s, 3, "", false); }},
        {"EIDS -5\nEND!\n", [](CStreamBaseI& s) { _clineInformIn2D t; LoadWY(t, s, 3, "", false); }},
        {"VIDS 1\n-7 END!\n", [](CStreamBaseI& s) { _clineInformIn2D t; LoadWY(t, s, 3, "", false); }},
        {"FFID 100000\n1 ENDF\n", [](CStreamBaseI& s) { _FacePointInfo f; f.LoadWY(s, 3, "", false); }},
        {"BARY -2\nENDF\n", [](CStreamBaseI& s) { _FacePointInfo f; f.LoadWY(s, 3, "", false); }},
        {"FCID -9\nEEND\n", [](CStreamBaseI& s) { CMarkPoint m; m.LoadWY(s, 3, "", false); }},
        {"FIDS 1 -4 2\nEND!\n", [](CStreamBaseI& s) { CNotch3D n; n.LoadWY(s, 3, "", false); }},
        {"LINE 99999\nEND!\n", [](CStreamBaseI& s) { CNotch3D n; n.LoadWY(s, 3, "", false); }},
        {"WBGN 1\n0 0 0\n0 0 0\n0 0 0\n-1\n-1\n0 0 0\n0 0 0\n1\n1\n1\n1\n1\n1\n1\n-3\n",
         [](CStreamBaseI& s) { CWrinkle w; w.LoadWY(s, 3, "", false); }},
        // A fold count that would size the fold lines at 48 GB.
        {"WBGN 1\n0 0 0\n0 0 0\n0 0 0\n-1\n-1\n0 0 0\n0 0 0\n2000000000\n1\n1\n1\n1\n1\n1\n0\n0\n0\n0\n0\nWEND\n",
         [](CStreamBaseI& s) { CWrinkle w; w.LoadWY(s, 3, "", false); w.UpdateParaLine(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CmemStream s;
        s.SetAsciiMode(true);
        s.write(c.text, unsigned(std::strlen(c.text)));
        EXPECT_THROW(c.load(s), IOException);
    }
}

TEST(PieceRecords, MarkRepairByBarycentricSum) {
    struct Case {
        int kind;
        Pnt3 bary7;
        bool repaired;
    } cases[] = {
        {1, Pnt3(0.5, 0.5, 0.05), false},  // sums to 1.05: within 0.1
        {1, Pnt3(0.5, 0.5, 0.2), true},    // 1.2
        {1, Pnt3(0, 0, 0), true},          // as after construction
        {2, Pnt3(0.5, 0.5, 0.2), false},   // only kind 1 is repaired
    };
    for (const Case& c : cases) {
        for (bool older : {false, true}) {
            SCOPED_TRACE(testing::Message() << "kind " << c.kind << " sum " << c.bary7.x + c.bary7.y + c.bary7.z
                                            << (older ? " older" : ""));
            CMarkPoint m = Mark();
            m.kind = c.kind;
            m.ctrlBary[7] = c.bary7;
            m.ctrlBary[2] = Pnt3(0.2, 0.2, 0.6);
            m.ctrlBary[4] = Pnt3(0.4, 0.4, 0.2);
            CmemStream s;
            older ? m.Save(s) : m.SaveV100(s);
            CMarkPoint r;
            EXPECT_TRUE(older ? r.Load(s) : r.LoadWY(s, 3, "", true));
            const CMarkPoint& src = m;
            EXPECT_EQ(r.ctrlPts[7].x, c.repaired ? src.ctrlPts[4].x : src.ctrlPts[7].x);
            EXPECT_EQ(r.ctrlPts[5].x, c.repaired ? src.ctrlPts[2].x : src.ctrlPts[5].x);
            EXPECT_EQ(r.ctrlBary[7].z, c.repaired ? 0.2 : c.bary7.z);
            EXPECT_EQ(r.ctrlBary[5].z, c.repaired ? 0.6 : 0.5);
            EXPECT_EQ(r.ctrlPts[6].x, src.ctrlPts[6].x);
        }
    }
}

TEST(PieceRecords, MarkReadersEndsAndBasePoint) {
    // The older form has no base point: the one the mark had stays.
    CmemStream s;
    Mark().Save(s);
    CMarkPoint r;
    EXPECT_TRUE(r.Load(s));
    EXPECT_EQ(r.basePt2D.x, -10000);
    EXPECT_EQ(r.face, 4);
    // A stream already at its end, and one that ends before "EEND", give false.
    CMarkPoint e;
    CmemStream empty;
    EXPECT_FALSE(e.Load(empty));
    CmemStream cut;
    cut.SetAsciiMode(true);
    cut.write("TYPE 1\nSIZE 2\n", 14);
    EXPECT_FALSE(e.LoadWY(cut, 3, "", false));
    EXPECT_EQ(e.kind, 1);
    EXPECT_EQ(e.size, 2);
}

TEST(PieceRecords, Notch3DUnwrittenFieldsComeFromConstruction) {
    CNotch3D n = Notch3D();
    n.length = 3;
    n.flag = true;
    n.traces1.resize(2);
    n.spareInt = 77;
    CmemStream s;
    n.SaveV100(s);
    CNotch3D r;
    EXPECT_TRUE(r.LoadWY(s, 3, "", true));
    EXPECT_EQ(r.length, 10.0);
    EXPECT_FALSE(r.flag);
    EXPECT_EQ(r.traces1.size(), 0u);
    EXPECT_EQ(r.spareInt, 0);
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0].id, 7);
    EXPECT_EQ(r.lines[0].ipts.size(), 1u);

    // The design form read directly from a text stream.
    CmemStream t;
    t.SetAsciiMode(true);
    n.SaveV100(t);
    CNotch3D v;
    EXPECT_TRUE(v.LoadV100(t, 3, ""));
    EXPECT_EQ(v.groupId, 5);
    ASSERT_EQ(v.lines.size(), 1u);
    EXPECT_EQ(v.lines[0].edges[0], 1);
    // The older form has no group id.
    CmemStream o;
    n.Save(o);
    CNotch3D w;
    EXPECT_TRUE(w.Load(o));
    EXPECT_EQ(w.groupId, -1);
    EXPECT_EQ(w.markId, 2);
}

TEST(PieceRecords, FacePointsOlderFormHasNo2DPoints) {
    CmemStream s;
    FacePoints().Save(s);
    _FacePointInfo r;
    EXPECT_TRUE(r.Load(s));
    EXPECT_FALSE(r.has2D);
    EXPECT_EQ(r.faceIds.size(), 2u);
    CmemStream d;
    FacePoints().SaveV100(d);
    EXPECT_TRUE(r.LoadWY(d, 3, "", true));
    EXPECT_TRUE(r.has2D);
}

TEST(LineArray2D, EvenDivision) {
    auto chain = [](std::initializer_list<Pnt4> segs, int divisions) {
        CLineArray2D l;
        for (const Pnt4& s : segs) l.segments.push_back(s);
        l.divisions = divisions;
        l.ComputeEvenDividedPoints();
        return l;
    };
    // Lengths 1 and 3 in four parts: the first target lies at the start of the second segment.
    CLineArray2D a = chain({Pnt4(0, 0, 1, 0), Pnt4(1, 0, 1, 3)}, 4);
    ASSERT_EQ(a.divPoints.size(), 3u);
    EXPECT_EQ(a.divPoints[0].x, 1);
    EXPECT_EQ(a.divPoints[0].y, 0);
    EXPECT_EQ(a.divPoints[1].y, 1);
    EXPECT_EQ(a.divPoints[2].y, 2);
    // A segment below 1e-6 counts in the total only: 1 + 1 + 5e-7 in two parts.
    CLineArray2D b = chain({Pnt4(0, 0, 1, 0), Pnt4(1, 0, 1, 5e-7), Pnt4(1, 5e-7, 2, 5e-7)}, 2);
    ASSERT_EQ(b.divPoints.size(), 1u);
    EXPECT_NEAR(b.divPoints[0].x, 1 + 2.5e-7, 1e-12);
    // Divisions below 2 leave the list as it was, whatever it holds.
    for (int d : {1, 0, -3}) {
        CLineArray2D c;
        c.segments.push_back(Pnt4(0, 0, 1, 0));
        c.divPoints.push_back(Pnt3(9, 9, 0));
        c.divisions = d;
        c.ComputeEvenDividedPoints();
        ASSERT_EQ(c.divPoints.size(), 1u);
        EXPECT_EQ(c.divPoints[0].x, 9);
    }
}

// The readers take divisions - 1 points after "NDIV": the writer writes that many, whatever the list
// holds, so a line whose divisions went down (or whose points were never computed) still reads back
// whole. A stored divisions below 1 reads as 1.
TEST(LineArray2D, DivisionPointsWrittenAsTheReaderTakesThem) {
    for (bool older : {false, true}) {
        for (int d : {1, 3, 0, -2}) {
            SCOPED_TRACE(testing::Message() << "divisions " << d << (older ? " older" : ""));
            CLineArray2D l = Line2D();
            l.divisions = d;
            l.divPoints.clear();
            l.divPoints.push_back(Pnt3(1, 2, 0));  // one point whatever d says
            CmemStream s;
            older ? l.Save(s) : l.SaveV100(s);
            s.write(kSentinel, 4);
            CLineArray2D r;
            EXPECT_TRUE(older ? r.Load(s) : r.LoadWY(s, 3, "", true));
            EXPECT_EQ(Rest(s), kSentinel);
            EXPECT_EQ(r.divisions, d < 1 ? 1 : d);
            EXPECT_EQ(r.divPoints.size(), d >= 2 ? unsigned(d - 1) : 0u);
            EXPECT_EQ(r.clineId, 3);
        }
    }
}

TEST(Wrinkle, UpdateParaLineSpacings) {
    CWrinkle w;
    w.firstAnchor = Pnt3(0, 10, 2);
    w.secondAnchor = Pnt3(0, 0, 2);  // u = (0, 1, 0), n = (-1, 0, 0)
    w.firstSpacing = 10;
    w.secondSpacing = 20;
    w.foldCount = 5;
    w.UpdateParaLine();
    ASSERT_EQ(w.firstEnds.size(), 5u);
    ASSERT_EQ(w.secondEnds.size(), 5u);
    const double along[] = {20, 10, 0, -10, -20};
    for (int i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(w.firstEnds[i].x, -along[i]);
        EXPECT_DOUBLE_EQ(w.firstEnds[i].y, 10);
        EXPECT_EQ(w.firstEnds[i].z, 2);
        EXPECT_DOUBLE_EQ(w.secondEnds[i].x, -2 * along[i]);
        EXPECT_EQ(w.secondEnds[i].z, 2);
    }
    // Four lines: 1.5, 0.5, -0.5, -1.5 spacings.
    w.foldCount = 4;
    w.UpdateParaLine();
    EXPECT_DOUBLE_EQ(w.firstEnds[0].x, -15);
    EXPECT_DOUBLE_EQ(w.firstEnds[3].x, 15);
    // One line runs from anchor to anchor.
    w.foldCount = 1;
    w.UpdateParaLine();
    ASSERT_EQ(w.firstEnds.size(), 1u);
    EXPECT_EQ(w.firstEnds[0].x, 0);
    EXPECT_EQ(w.secondEnds[0].y, 0);
    // None, also for a count below zero.
    for (int n : {0, -4}) {
        w.foldCount = n;
        w.UpdateParaLine();
        EXPECT_EQ(w.firstEnds.size(), 0u);
        EXPECT_EQ(w.secondEnds.size(), 0u);
    }
    // No more than the dialog's most, however large the count.
    w.foldCount = 2000000000;
    w.UpdateParaLine();
    EXPECT_EQ(w.firstEnds.size(), unsigned(CWrinkle::kMaxFoldCount));
    EXPECT_EQ(w.secondEnds.size(), unsigned(CWrinkle::kMaxFoldCount));
    // Equal anchors: every end on its anchor.
    w.secondAnchor = w.firstAnchor;
    w.foldCount = 3;
    w.UpdateParaLine();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(w.firstEnds[i].x, 0);
        EXPECT_EQ(w.firstEnds[i].y, 10);
    }
}

TEST(Wrinkle, ReaderPassesOverLeadingBytesAndToleratesAMissingEnd) {
    CmemStream s;
    s.SetAsciiMode(true);
    s.write("abcdefgh", 8);
    CWrinkle w = Wrinkle();
    w.SaveV100(s);
    CWrinkle r;
    EXPECT_TRUE(r.LoadWY(s, 3, "", false));
    EXPECT_EQ(r.splines.size(), 1u);
    EXPECT_EQ(r.width2, 22);

    // Cut just before "WEND": still a success with what was read.
    CmemStream full;
    full.SetAsciiMode(true);
    w.SaveV100(full);
    std::string b = Bytes(full);
    b.resize(b.size() - 5);
    CmemStream cut;
    cut.SetAsciiMode(true);
    cut.write(b.data(), unsigned(b.size()));
    CWrinkle c;
    EXPECT_TRUE(c.LoadWY(cut, 3, "", false));
    EXPECT_EQ(c.insertionValue, 3);

    // Clear keeps the parameters.
    c.Clear();
    EXPECT_EQ(c.firstEnds.size() + c.secondEnds.size() + c.firstResults.size() + c.secondResults.size(), 0u);
    EXPECT_FALSE(c.inserted);
    EXPECT_EQ(c.splines.size(), 1u);
    EXPECT_EQ(c.foldCount, 2);
}

// Mesh indices from a file are checked against the piece's mesh before use: -1 (none) and valid ids
// pass, anything else does not.
TEST(PieceRecords, MeshIdChecks) {
    ZBaseMesh mesh;  // 4 vertices, 2 faces, 5 edges
    mesh.SetVSize(4);
    mesh.GetV(1).Co3d() = Pnt3(1, 0, 0);
    mesh.GetV(2).Co3d() = Pnt3(0, 1, 0);
    mesh.GetV(3).Co3d() = Pnt3(1, 1, 0);
    mesh.SetFSize(2);
    mesh.GetF(0).SetVertex(0, 1, 2);
    mesh.GetF(1).SetVertex(2, 1, 3);
    mesh.CreateEdgeInfoOfMesh();
    for (int face : {-1, 0, 1, 2, -2}) {
        CMarkPoint m;
        m.face = face;
        CNotch3D n;
        n.faces[2] = face;
        _FacePointInfo p;
        p.faceIds.push_back(face);
        const bool ok = face >= -1 && face < 2;
        EXPECT_EQ(m.CheckMeshIds(mesh), ok) << face;
        EXPECT_EQ(n.CheckMeshIds(mesh), ok) << face;
        EXPECT_EQ(p.CheckMeshIds(mesh), ok) << face;
    }
    _clineInformIn2D t;
    t.edgeIds.push_back(4);
    t.vertexIds.push_back(3);
    EXPECT_TRUE(CheckMeshIds(t, mesh));
    t.edgeIds.push_back(5);
    EXPECT_FALSE(CheckMeshIds(t, mesh));
    CNotch3D withLine = Notch3D();
    withLine.lines[0].edges[0] = 99;
    EXPECT_FALSE(withLine.CheckMeshIds(mesh));
}
