// Direction arrow and pencil line records: exact text forms, round trips in every form with the exact
// end, reader defaults and policies, damaged counts, kind predicates.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "core/lines/CFreehandLine.h"
#include "core/lines/CGline.h"
#include "core/mesh/ZBaseMesh.h"
#include "qorb/Stream.h"

using namespace qorb;

namespace {

// Writes arrow and pencil line records to memory streams, reads them back, and pins both the bytes
// and the readers' reactions to incomplete or damaged input. Fixture records go through save and
// load functions wrapped in Form, so one loop can run both record types in their design and older
// forms. Bytes copies a stream's content without moving its read position, while Rest consumes
// what a loader left behind. Other tests feed handwritten text and compare three separate
// outcomes: the return value, the stream's damaged mark and a thrown IOException. The last one
// checks stored ids against a small mesh.
std::string Bytes(const CmemStream& s) { return std::string(reinterpret_cast<const char*>(s.data()), s.size()); }

std::string Rest(CmemStream& s) {
    std::string out;
    char c;
    while (s.read(&c, 1) == 1) out += c;
    return out;
}

// The mode has to be switched to text explicitly; a stream left as constructed is binary, which
// the binary pencil test relies on.
CmemStream TextStream(const std::string& t) {
    CmemStream s;
    s.SetAsciiMode(true);
    s.write(t.data(), unsigned(t.size()));
    return s;
}

// Many values differ from those of a new CGline, such as length 12.5 against 10 and trunk method 0
// against -1. A field that is written but not read back then falls to its default and changes the
// second save.
CGline Arrow() {
    CGline a;
    for (int i = 0; i < 4; ++i) {
        // Gives endPts[3] the y value 6, which the Clear test looks for.
        a.endPts[i] = Pnt3(i, 2 * i, 0.5);
        a.endFaces[i] = i + 1;
        a.partPts[i].push_back(Pnt3(i, 0, 0));
        a.partFaces[i].push_back(i);
        a.partBary[i].push_back(Pnt3(0.25, 0.25, 0.5));
    }
    // Part 0 gets a second point and face but no second barycentric, so its lists differ in length
    // and a reader cannot reuse one count for all three.
    a.partPts[0].push_back(Pnt3(1, 1, 0));
    a.partFaces[0].push_back(3);
    a.branchLength = 12.5;
    a.endBary[0] = Pnt3(1, 0, 0);
    a.endBary[1] = Pnt3(0, 1, 0);
    a.planeNormal = Pnt3(0, 0, 1);
    a.seg2D.push_back(Pnt3(1, 2, 0));
    a.seg2D.push_back(Pnt3(3, 4, 0));
    a.boundVerts.push_back(9);
    a.kind = CGline::kBoundary;
    a.trunkMethod = 0;
    a.headPlacement = 2;
    a.spareFlag = true;
    a.spareLineIds[0] = 4;
    a.spareFaceIds[1] = 6;
    a.spareBary[1] = Pnt3(0.5, 0.5, 0);
    return a;
}

CFreehandLine Pencil() {
    CFreehandLine p;
    p.pts2D.push_back(Pnt3(1, 2, 0));
    p.pts2D.push_back(Pnt3(3, 4, 0));
    p.pts3D.push_back(Pnt3(1, 2, 3));
    p.pts3D.push_back(Pnt3(4, 5, 6));
    p.faceIds.push_back(7);
    p.faceIds.push_back(8);
    p.edgeIds.push_back(-1);
    p.edgeIds.push_back(2);
    // The saved forms carry the four lists above but not this one, so the byte comparison of a
    // round trip says nothing about it.
    p.pts2DCopy.push_back(Pnt3(1, 2, 0));
    return p;
}

// Hides the record type behind two functions. loadAndSave reads into a fresh record, saves that to
// again whether or not loading worked, and returns the loader's result.
struct Form {
    const char* name;
    bool older;
    std::function<void(CStreamBaseO&)> save;
    std::function<bool(CStreamBaseI&, bool sep, CStreamBaseO& again)> loadAndSave;
};

// The fixture is captured by value, so the returned functions stay usable after the argument is
// gone. The separator flag reaches LoadWY alone; the older Load has no such parameter.
template <class R>
std::vector<Form> Forms(const char* name, R fixture) {
    return {{name, false, [fixture](CStreamBaseO& os) { fixture.SaveV100(os); },
             [](CStreamBaseI& is, bool sep, CStreamBaseO& again) {
                 R r;
                 bool ok = r.LoadWY(is, 3.0f, CString("x.wy"), sep);
                 r.SaveV100(again);
                 return ok;
             }},
            {name, true, [fixture](CStreamBaseO& os) { fixture.Save(os); },
             [](CStreamBaseI& is, bool, CStreamBaseO& again) {
                 R r;
                 bool ok = r.Load(is);
                 r.Save(again);
                 return ok;
             }}};
}

}  // namespace

// Design form in text (flag clear) and binary (flag set), older form in binary: read back, the record
// writes the same bytes and the reader stopped exactly at the end of what was written.
TEST(ArrowPencilRecords, RoundTripEveryFormExactly) {
    std::vector<Form> all = Forms("arrow", Arrow());
    for (Form& f : Forms("pencil", Pencil())) all.push_back(f);
    for (const Form& f : all) {
        for (bool text : {true, false}) {
            if (f.older && text) continue;
            SCOPED_TRACE(std::string(f.name) + (f.older ? " older" : "") + (text ? " text" : " binary"));
            CmemStream s;
            s.SetAsciiMode(text);
            f.save(s);
            const std::string written = Bytes(s);
            // A trailer after the record shows where the reader stopped: stopping early leaves
            // record bytes in front of the Zs, and reading too far swallows some of them. The
            // expected bytes are taken before it is added.
            s.write("ZZZZ", 4);
            CmemStream again;
            again.SetAsciiMode(text);
            EXPECT_TRUE(f.loadAndSave(s, !text, again));
            EXPECT_EQ(Rest(s), "ZZZZ");
            EXPECT_EQ(Bytes(again), written);
        }
    }
}

TEST(ArrowPencilRecords, TextFormsByteForByte) {
    CmemStream p;
    p.SetAsciiMode(true);
    Pencil().SaveV100(p);
    // Points end with a line break but ids with a blank, so the next tag follows the last id on
    // the same line: "7 8 EGID 2". An empty list is just its tag and a zero count.
    EXPECT_EQ(Bytes(p), "PS2D 2\n1 2 0\n3 4 0\nPS3D 2\n1 2 3\n4 5 6\nFCID 2\n7 8 EGID 2\n-1 2 END!\n");
    CmemStream e;
    e.SetAsciiMode(true);
    CFreehandLine().SaveV100(e);
    EXPECT_EQ(Bytes(e), "PS2D 0\nPS3D 0\nFCID 0\nEGID 0\nEND!\n");

    CmemStream a;
    a.SetAsciiMode(true);
    CGline().SaveV100(a);
    // RDTP and DTPE are followed by their value without a blank, unlike the other tags, which is
    // why handwritten input elsewhere says "DTPE0".
    EXPECT_EQ(Bytes(a),
              "ENDV 0 0 0\n0 0 0\n0 0 0\n0 0 0\nENDF -1 -1 -1 -1 LENG 10\nBARY 0 0 0\n0 0 0\n"
              "FAR0 0\nFAR1 0\nFAR2 0\nFAR3 0\nVAR0 0\nVAR1 0\nVAR2 0\nVAR3 0\nBAR0 0\nBAR1 0\nBAR2 0\nBAR3 0\n"
              "VT2D 0\nBVID 0\nTYPE -1\nCLID -1 -1\nAFID -1 -1\nAUVW 0 0 0 0 0 0 FOMF 0\nNORM 0 0 0\n"
              "RDTP1\nDTPE-1\nAEND\n");
}

TEST(ArrowPencilRecords, BinaryPencilKeepsTheBlankAfterTheLastId) {
    CmemStream s;
    Pencil().SaveV100(s);
    const std::string b = Bytes(s);
    // ... FCID ids: 7 " " 8 " " then "EGID " directly.
    const std::string fcid = std::string("FCID \x02\0\0\0\n\x07\0\0\0 \x08\0\0\0 EGID ", 24);
    // The zero bytes in the pattern would end a plain C string, so its length is passed: 5 for the
    // tag, 4 for the count, 1 line break, twice 4 + 1 for the ids and 4 for "EGID" make 24. The
    // final blank of the literal is therefore not compared.
    EXPECT_NE(b.find(fcid), std::string::npos);
    EXPECT_EQ(b.substr(b.size() - 5), "END!\n");
}

TEST(Pencil, ReaderPolicies) {
    // Other order, lists missing: the missing ones keep what the line held; the fifth list is never read.
    CFreehandLine p = Pencil();
    CmemStream s = TextStream("PS3D 1\n9 9 9\nPS2D 0\nEND!\n");
    // Starting from a filled line makes the difference visible: a list present with count 0 is
    // emptied, an absent one survives.
    EXPECT_TRUE(p.LoadWY(s, 3, "", false));
    EXPECT_FALSE(s.damaged());
    EXPECT_EQ(p.pts2D.size(), 0u);
    ASSERT_EQ(p.pts3D.size(), 1u);
    EXPECT_EQ(p.pts3D[0].z, 9);
    EXPECT_EQ(p.faceIds.size(), 2u);
    EXPECT_EQ(p.pts2DCopy.size(), 1u);
    // An unknown tag fails; the end of the stream before "END!" does not, but marks the stream damaged.
    CmemStream bad = TextStream("PS2D 0\nXYZWEND!\n");
    EXPECT_FALSE(p.LoadWY(bad, 3, "", false));
    EXPECT_FALSE(bad.damaged());
    CmemStream cut = TextStream("FCID 1\n5 ");
    // A true result does not mean the record was whole; a caller has to ask damaged() as well.
    // What was read before the cut, here face id 5, stays in the line.
    EXPECT_TRUE(p.LoadWY(cut, 3, "", false));
    EXPECT_EQ(p.faceIds[0], 5);
    EXPECT_TRUE(cut.damaged());
    CmemStream empty;
    EXPECT_TRUE(p.LoadWY(empty, 3, "", true));
    EXPECT_TRUE(empty.damaged());
    CmemStream older;
    Pencil().Save(older);
    const std::string ob = Bytes(older);
    CmemStream olderCut;
    olderCut.write(ob.data(), unsigned(ob.size() - 4));  // without "END!"
    CFreehandLine q;
    EXPECT_TRUE(q.Load(olderCut));
    EXPECT_TRUE(olderCut.damaged());
    // Reads nothing.
    CmemStream any = TextStream("PS2D 0\n");
    EXPECT_TRUE(p.LoadV100_single(any, 3, ""));
    // Still the single point from the first load, since none of the streams read in between held a
    // "PS3D" list.
    EXPECT_EQ(p.pts3D.size(), 1u);
    // A copy has the fifth list; a saved and reloaded line does not.
    CFreehandLine c = Pencil();
    EXPECT_EQ(c.pts2DCopy.size(), 1u);
    CmemStream o;
    c.Save(o);
    CFreehandLine r;
    EXPECT_TRUE(r.Load(o));
    EXPECT_EQ(r.pts2DCopy.size(), 0u);
    EXPECT_EQ(r.edgeIds[1], 2);
}

TEST(Arrow, ReaderDefaultsAndKeptLists) {
    // Without "DTPE" an unset trunk method becomes 1; "DTPE" 0 stays 0.
    CmemStream noMethod = TextStream("TYPE 0\nAEND\n");
    CGline a;
    EXPECT_TRUE(a.LoadWY(noMethod, 3, "", false));
    EXPECT_EQ(a.trunkMethod, 1);
    CmemStream zero = TextStream("DTPE0\nAEND\n");
    CGline b;
    EXPECT_TRUE(b.LoadWY(zero, 3, "", false));
    EXPECT_EQ(b.trunkMethod, 0);

    // Part points, part faces, 2D segments and boundary vertices are emptied first; part barycentrics
    // whose tags are absent keep their lists; repeated groups overwrite.
    CGline c = Arrow();
    CmemStream some = TextStream("VAR1 1\n5 5 5\nBAR2 0\nLENG 3\nLENG 4\nAEND\n");
    EXPECT_TRUE(c.LoadWY(some, 3, "", false));
    EXPECT_EQ(c.partPts[0].size(), 0u);
    ASSERT_EQ(c.partPts[1].size(), 1u);
    EXPECT_EQ(c.partPts[1][0].y, 5);
    EXPECT_EQ(c.partFaces[0].size() + c.seg2D.size() + c.boundVerts.size(), 0u);
    // After such a load part 0 has no points but still one barycentric, so the lengths of these
    // lists cannot be assumed to agree.
    EXPECT_EQ(c.partBary[0].size(), 1u);
    EXPECT_EQ(c.partBary[2].size(), 0u);
    EXPECT_EQ(c.branchLength, 4);
    EXPECT_EQ(c.trunkMethod, 0);  // was set, no "DTPE": kept

    // Failures: negative version (nothing read), unknown tag, end of stream before "AEND".
    // Only the end of the stream marks it damaged.
    struct Case {
        // Failure and damage are independent: a negative version is refused before reading, so the
        // stream stays undamaged although its text is complete.
        const char* text;
        float version;
        bool damaged;
    } fails[] = {{"AEND\n", -1.0f, false}, {"TYPE 1\nJUNKAEND\n", 3.0f, false}, {"TYPE 1\n", 3.0f, true},
                 {"", 3.0f, true}};
    for (const Case& f : fails) {
        SCOPED_TRACE(f.text);
        CGline d;
        CmemStream s = TextStream(f.text);
        EXPECT_FALSE(d.LoadWY(s, f.version, "", false));
        EXPECT_EQ(s.damaged(), f.damaged);
    }
    CmemStream closing = TextStream("TYPE 1\nAEND");  // the end tag closes the stream: whole
    EXPECT_TRUE(CGline().LoadWY(closing, 3, "", false));
    EXPECT_FALSE(closing.damaged());
    CGline e = Arrow();
    CmemStream s = TextStream("AEND\n");
    // Unlike the pencil's version, which returns true and leaves the line alone, this one returns
    // false and still empties the part points.
    EXPECT_FALSE(e.LoadV100_single(s, 3, ""));
    EXPECT_EQ(e.partPts[0].size(), 0u);
    EXPECT_EQ(e.partBary[0].size(), 1u);
    // The older reader: "AEND" takes no further byte.
    CmemStream o;
    Arrow().Save(o);
    o.write("Q", 1);
    CGline f;
    EXPECT_TRUE(f.Load(o));
    // The byte directly after the end tag must remain, so the older form can be followed by other
    // data without a separator.
    EXPECT_EQ(Rest(o), "Q");
    EXPECT_EQ(f.partEdges[0].size(), 0u);
}

TEST(Arrow, KindsAndClear) {
    // Kinds 2 and 3 both count as vertical, and -1, the value of a new arrow, matches no
    // predicate.
    struct Case {
        int kind;
        bool inner, boundary, vertical;
    } cases[] = {{-1, false, false, false},
                 {0, true, false, false},
                 {1, false, true, false},
                 {2, false, false, true},
                 {3, false, false, true}};
    for (const Case& c : cases) {
        CGline a;
        a.SetType(c.kind);
        EXPECT_EQ(a.GetType(), c.kind);
        EXPECT_EQ(a.IsInnerArrow(), c.inner) << c.kind;
        EXPECT_EQ(a.IsBoundaryArrow(), c.boundary) << c.kind;
        // The const reference selects the const overload, so both versions are covered.
        EXPECT_EQ(std::as_const(a).IsBoundaryArrow(), c.boundary) << c.kind;
        EXPECT_EQ(a.IsVerticalArrow(), c.vertical) << c.kind;
    }
    CGline s;
    s.SetInnerVerticalArrow();
    EXPECT_EQ(s.GetType(), 3);
    s.SetBoundVerticalArrow();
    EXPECT_EQ(s.GetType(), 2);

    CGline a = Arrow();
    a.partEdges[1].push_back(4);
    // Clear is a partial reset: faces, points, length and kind return to their defaults, but end
    // points, barycentrics, normal, part edges and trunk method stay. A cleared arrow is thus not
    // equal to a new one; its kept trunk method 0 would also survive a later load without "DTPE".
    a.Clear();
    EXPECT_EQ(a.endPts[3].y, 6);  // kept
    EXPECT_EQ(a.endBary[1].y, 1);
    EXPECT_EQ(a.planeNormal.z, 1);
    EXPECT_EQ(a.partBary[2].size(), 1u);
    EXPECT_EQ(a.partEdges[1].size(), 1u);
    EXPECT_EQ(a.trunkMethod, 0);
    for (int f : a.endFaces) EXPECT_EQ(f, -1);
    EXPECT_EQ(a.branchLength, 10.0);
    EXPECT_EQ(a.partPts[0].size() + a.partFaces[0].size() + a.seg2D.size() + a.boundVerts.size(), 0u);
    EXPECT_EQ(a.kind, -1);
    EXPECT_EQ(a.headPlacement, 1);
    EXPECT_FALSE(a.spareFlag);
    EXPECT_EQ(a.spareLineIds[0], -1);
    EXPECT_EQ(a.spareFaceIds[1], -1);
    EXPECT_EQ(a.spareBary[1].x, 0);
}

TEST(ArrowPencilRecords, DamagedCountsAndIdsRaise) {
    // Counts that are negative or far larger than the data behind them raise, as do ids such as -3
    // and -5. An end face of -1 is legal, being what a new arrow writes. These inputs throw
    // instead of returning false, so callers need to handle both.
    struct Case {
        const char* text;
        std::function<void(CStreamBaseI&)> load;
    } cases[] = {
        {"PS2D -1\nEND!\n", [](CStreamBaseI& s) { CFreehandLine p; p.LoadWY(s, 3, "", false); }},
        {"PS3D 500000000\nEND!\n", [](CStreamBaseI& s) { CFreehandLine p; p.LoadWY(s, 3, "", false); }},
        {"FCID 1\n-3 END!\n", [](CStreamBaseI& s) { CFreehandLine p; p.LoadWY(s, 3, "", false); }},
        {"VAR2 -8\nAEND\n", [](CStreamBaseI& s) { CGline a; a.LoadWY(s, 3, "", false); }},
        {"BVID 70000\n1 AEND\n", [](CStreamBaseI& s) { CGline a; a.LoadWY(s, 3, "", false); }},
        {"ENDF 1 2 -5 0 AEND\n", [](CStreamBaseI& s) { CGline a; a.LoadWY(s, 3, "", false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CmemStream s = TextStream(c.text);
        EXPECT_THROW(c.load(s), IOException);
    }
}

TEST(ArrowPencilRecords, MeshIdChecks) {
    ZBaseMesh mesh;  // 3 vertices, 1 face, 3 edges
    mesh.SetVSize(3);
    mesh.GetV(1).Co3d() = Pnt3(1, 0, 0);
    mesh.GetV(2).Co3d() = Pnt3(0, 1, 0);
    mesh.SetFSize(1);
    mesh.GetF(0).SetVertex(0, 1, 2);
    mesh.CreateEdgeInfoOfMesh();
    CFreehandLine p;
    p.faceIds.push_back(0);
    p.edgeIds.push_back(-1);
    // Three edges make 2 the last valid id, and -1 passes as well; the 3 added below is the first
    // one out of range.
    p.edgeIds.push_back(2);
    EXPECT_TRUE(p.CheckMeshIds(mesh));
    p.edgeIds.push_back(3);
    EXPECT_FALSE(p.CheckMeshIds(mesh));
    CGline a;
    a.partFaces[2].push_back(0);
    a.boundVerts.push_back(2);
    EXPECT_TRUE(a.CheckMeshIds(mesh));
    a.endFaces[3] = 1;
    EXPECT_FALSE(a.CheckMeshIds(mesh));
    // Puts the valid state back, so that the next refusal can come from the boundary vertex alone.
    a.endFaces[3] = -1;
    a.boundVerts.push_back(-3);
    EXPECT_FALSE(a.CheckMeshIds(mesh));
}
