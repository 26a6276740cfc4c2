// Object roots, names, the exchange mesh and its record, and the texture record.
#include "qorb/CMesh.h"
#include "qorb/ObjectBase.h"
#include "qorb/Texture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "qorb/ImageIO.h"
#include "qorb/Scene.h"
#include "qorb/Spline.h"
#include "qorb/Stream.h"
#include "testsupport/TestHome.h"

using qorb::CBaseFace;
using qorb::CMesh;
using qorb::CmemStream;
using qorb::Pnt3;

namespace {

// Two triangles sharing the edge 1-2: a unit square.
CMesh Square() {
    // The corners are (0, 0), (1, 0), (0, 1) and (1, 1). Both faces run counter-clockwise seen
    // from +z, so face 0 passes the shared edge from 1 to 2 and face 1 from 2 to 1.
    CMesh m;
    m.GetVertArray().push_back(Pnt3(0, 0, 0));
    m.GetVertArray().push_back(Pnt3(1, 0, 0));
    m.GetVertArray().push_back(Pnt3(0, 1, 0));
    m.GetVertArray().push_back(Pnt3(1, 1, 0));
    m.GetFaceArray().push_back(CBaseFace(0, 1, 2));
    m.GetFaceArray().push_back(CBaseFace(1, 3, 2));
    // This must come after the faces are in place, since edges, reference rows and adjacency are
    // derived from them. EXPECT is used because ASSERT cannot return from a function with a
    // result.
    EXPECT_TRUE(m.BuildTopology());
    return m;
}

} // namespace

TEST(BaseFace, FlipReversesWindingAndKeepsAdjacency) {
    CBaseFace f(4, 5, 6);
    EXPECT_TRUE(f.GetVisible());
    EXPECT_TRUE(f.GetEdgeVisible(0) && f.GetEdgeVisible(1) && f.GetEdgeVisible(2));
    EXPECT_EQ(f.GetMaterialID(), 0);
    EXPECT_EQ(f.m_nReserved, -1);
    f.SetNormIndex(7, 8, 9);
    f.SetTIndex(0, 10, 11, 12);
    f.SetTIndex(1, 13, 14, 15);
    f.SetEdgeVisible(true, false, true);
    f.SetEdgeRef(20, 21, 22);
    f.SetAdjacent(30, 31, 32);
    // Flip swaps corners 0 and 2. Edge k joins corners k and k + 1, wrapping round, so edges 0 and
    // 1 trade places with their flags and references, while edge 2 keeps its corners and its slot.
    f.Flip();
    EXPECT_EQ(f[0], 6u);
    EXPECT_EQ(f[1], 5u);
    EXPECT_EQ(f[2], 4u);
    EXPECT_EQ(f.n(0), 9u);
    EXPECT_EQ(f.n(2), 7u);
    EXPECT_EQ(f.t(0, 0), 12u);
    EXPECT_EQ(f.t(1, 2), 13u);
    EXPECT_FALSE(f.GetEdgeVisible(0));
    EXPECT_TRUE(f.GetEdgeVisible(1));
    EXPECT_EQ(f.GetEdgeRef(0), 21u);
    EXPECT_EQ(f.GetEdgeRef(1), 20u);
    EXPECT_EQ(f.GetEdgeRef(2), 22u);
    EXPECT_EQ(f.GetAdjacent(0), 30u);
    EXPECT_EQ(f.GetAdjacent(1), 31u);
    EXPECT_EQ(f.GetAdjacent(2), 32u);
    qorb::CFaceData d = f;  // the first part of the face
    EXPECT_EQ(d.m_V[0], 6u);
    EXPECT_TRUE(CBaseFace().GetVisible());
}

TEST(ClassIds, FixedValuesAndCreateMe) {
    CMesh mesh;
    std::unique_ptr<qorb::CObjectBase> made(mesh.CreateMe());
    EXPECT_EQ(made->ClassID(), 0xC21756D1u);
    EXPECT_NE(dynamic_cast<CMesh*>(made.get()), nullptr);
    qorb::CSpline spline;
    EXPECT_EQ(spline.ClassID(), 0xC02E5009u);
    // The qualified call bypasses virtual dispatch and yields the base's own id; the call through
    // the base pointer below yields the spline's.
    EXPECT_EQ(spline.CGeoEntity::ClassID(), 0xC0105FBCu);
    std::unique_ptr<qorb::CGeoEntity> s(spline.CreateMe());
    EXPECT_EQ(s->ClassID(), 0xC02E5009u);
}

TEST(Mesh, TopologyTablesWalkTheFacesOfAVertex) {
    CMesh m = Square();
    // Two triangles have six sides, and the shared one counts once.
    ASSERT_EQ(m.GetEdgeCount(), 5u);
    // Vertex 1 and 2 lie in both faces, 0 and 3 in one.
    EXPECT_EQ(m.VFRefCount(0), 1u);
    ASSERT_EQ(m.VFRefCount(1), 2u);
    EXPECT_EQ(m.VFRef(1, 0), 0u);
    EXPECT_EQ(m.VFRef(1, 1), 1u);
    EXPECT_EQ(m.VFRefCount(3), 1u);
    EXPECT_EQ(m.VFRef(3, 0), 1u);
    // The shared edge joins corners 1 and 2 of face 0 (its edge 1) and has both faces.
    unsigned shared = m.GetFace(0).GetEdgeRef(1);
    EXPECT_EQ(m.EFRefCount(shared), 2u);
    EXPECT_EQ(m.GetFace(0).GetAdjacent(1), 1u);
    // Edge 0 joins vertices 0 and 1 on the border, where no face lies across.
    EXPECT_EQ(m.GetFace(0).GetAdjacent(0), qorb::kNoIndex);
    // Face 1 is 1, 3, 2, so its edge 2 closes from vertex 2 back to vertex 1 and must carry the
    // same edge number.
    EXPECT_EQ(m.GetFace(1).GetEdgeRef(2), shared);
    EXPECT_EQ(m.VERefCount(1), 3u);
    for (unsigned k = 0; k < m.VERefCount(1); ++k) {
        const qorb::CBaseEdge& e = m.GetEdge(int(m.VERef(1, k)));
        EXPECT_TRUE(e.p(0) == 1 || e.p(1) == 1);
    }
    CMesh bad;
    bad.GetVertArray().push_back(Pnt3());
    bad.GetFaceArray().push_back(CBaseFace(0, 0, 3));
    EXPECT_FALSE(bad.BuildTopology());
}

// A record whose tables were never built (vertices and faces only), or whose face references point
// past the edges and faces: the tables are built on load, the references refused.
TEST(Mesh, LoadBuildsMissingTopologyAndChecksFaceReferences) {
    qorb::C3DScene scene;
    CMesh raw;
    for (Pnt3 p : {Pnt3(0, 0, 0), Pnt3(1, 0, 0), Pnt3(0, 1, 0), Pnt3(1, 1, 0)}) raw.GetVertArray().push_back(p);
    raw.GetFaceArray().push_back(CBaseFace(0, 1, 2));
    raw.GetFaceArray().push_back(CBaseFace(2, 1, 3));
    CmemStream m;
    ASSERT_TRUE(raw.Save(m, scene));
    CMesh b;
    // Reading starts at the first byte although the stream was just written to: the read position
    // is separate from the write position.
    ASSERT_TRUE(b.Load(m, scene));
    ASSERT_EQ(b.GetEdgeCount(), 5u);
    ASSERT_EQ(b.VFRefCount(1), 2u);
    EXPECT_EQ(b.VFRef(3, 0), 1u);
    EXPECT_EQ(b.EFRefCount(b.GetFace(0).GetEdgeRef(1)), 2u);
    EXPECT_EQ(b.GetFace(0).GetAdjacent(1), 1u);
    EXPECT_EQ(b.VERefCount(0), 2u);

    // Only vertices: one empty row each.
    CMesh points;
    points.GetVertArray().push_back(Pnt3(1, 2, 3));
    CmemStream pm;
    ASSERT_TRUE(points.Save(pm, scene));
    CMesh p;
    ASSERT_TRUE(p.Load(pm, scene));
    EXPECT_EQ(p.VFRefCount(0), 0u);
    EXPECT_EQ(p.VERefCount(0), 0u);

    // These meshes are saved with their tables built, so this is not the missing-table case and
    // the bad number itself must be caught: edge 99 of 5, or face 7 of 2.
    for (int field = 0; field < 2; ++field) {
        SCOPED_TRACE(field ? "adjacent face" : "edge");
        CMesh bad = Square();
        if (field) bad.GetFace(1).m_F[0] = 7;
        else bad.GetFace(0).m_E[2] = 99;
        CmemStream bm;
        ASSERT_TRUE(bad.Save(bm, scene));
        CMesh target = Square();
        EXPECT_FALSE(target.Load(bm, scene));
        // The refused load must leave the old mesh in place; a fresh square supplies the expected
        // edge number.
        EXPECT_EQ(target.GetFace(0).GetEdgeRef(2), Square().GetFace(0).GetEdgeRef(2));
    }
}

TEST(Mesh, CopyIsDeepAndConvertToMsAssigns) {
    CMesh a = Square();
    CMesh b(a);
    b.GetVert(0) = Pnt3(5, 5, 5);
    b.GetFace(0).SetIndex(3, 3, 3);
    EXPECT_EQ(a.GetVert(0).x, 0);
    EXPECT_EQ(a.GetFace(0)[0], 0u);
    CMesh c;
    a.SetModifiedFlag(true);
    a.ConvertToMs(c);
    // Assigning carries the modified flag and the reference rows along with the geometry, so c
    // needs no build of its own.
    EXPECT_TRUE(c.Modified());
    EXPECT_EQ(c.VFRefCount(2), 2u);
}

TEST(Mesh, RecordRoundTripAndDamage) {
    qorb::C3DScene scene;
    CMesh a = Square();
    a.GetTVertArray().push_back(Pnt3(0.5, 0.25, 0));
    a.GetVColArray().push_back(qorb::CfColor(1, 0.5f, 0.25f, 1));
    CmemStream m;
    m.SetAsciiMode(true);  // the record switches to binary itself
    ASSERT_TRUE(a.Save(m, scene));
    // The marker shows where Load stops: reading it back intact proves that Load consumed exactly
    // the record.
    m.write("NEXT", 4);
    std::string bytes(reinterpret_cast<const char*>(m.data()), m.size());

    CMesh b;
    ASSERT_TRUE(b.Load(m, scene));
    char tag[5] = {};
    ASSERT_EQ(m.read(tag, 4), 4u);
    EXPECT_STREQ(tag, "NEXT");
    EXPECT_EQ(b.GetVertCount(), 4u);
    EXPECT_EQ(b.GetVert(3).y, 1);
    EXPECT_EQ(b.GetTVert(0).y, 0.25);
    EXPECT_EQ(b.GetVCol(0)[1], 0.5f);
    EXPECT_EQ(b.GetFace(1)[1], 3u);
    EXPECT_EQ(b.VFRef(1, 1), 1u);
    EXPECT_EQ(b.GetFace(0).GetAdjacent(1), 1u);

    // A vertex count far beyond the bytes, a face naming a missing vertex, a truncated record.
    std::string huge = bytes;
    // Bytes 8 to 11 hold the vertex count, low byte first, after tag and version. The count 4
    // becomes 0x00FFFFFF, about 16.7 million vertices of 24 bytes each.
    huge[8] = huge[9] = huge[10] = char(0xFF);
    std::string badIndex = bytes;
    // This comes to 164, the start of the first face. Byte 168 belongs to its second corner, and 9
    // exceeds the last vertex number, 3. A field added before the faces shifts this offset.
    std::size_t faces = 8 + 4 + 4 * 24 + 4 + 24 + 4 + 16 + 4 + 4;  // tag, version, lists before the faces
    badIndex[faces + 4] = 9;
    struct Case {
        const char* name;
        std::string bytes;
        bool throws;
    };
    // Running out of bytes throws, while readable but wrong content returns false. The cut at 200
    // falls after the faces begin at 164.
    const Case cases[] = {{"huge count", huge, true}, {"bad index", badIndex, false}, {"truncated", bytes.substr(0, 200), true},
                          {"wrong tag", "XXXX" + bytes.substr(4), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CmemStream in;
        in.write(c.bytes.data(), unsigned(c.bytes.size()));
        CMesh target = Square();
        if (c.throws) {
            EXPECT_THROW(target.Load(in, scene), qorb::IOException);
        } else {
            EXPECT_FALSE(target.Load(in, scene));
        }
        // Both kinds of failure leave the target as it was, so Load may replace the mesh only once
        // the record has been read and checked.
        EXPECT_EQ(target.GetVertCount(), 4u);
        EXPECT_EQ(target.VFRefCount(1), 2u);
    }
}

TEST(Name, SaveWritesABinaryStringAndLeavesTheStreamBinary) {
    qorb::CName name("布料 A");
    CmemStream m;
    m.SetAsciiMode(true);
    ASSERT_TRUE(name.Save(m));
    EXPECT_FALSE(m.CStreamBaseO::ascii());
    m << 5;  // binary now: four bytes
    ASSERT_EQ(m.size(), 4u + 6 + 4);  // GB18030: two Chinese characters take 2 bytes each
    // The length prefix counts the bytes on disk, 2 + 2 + 1 + 1 = 6, with no terminator.
    EXPECT_EQ(m.data()[0], 6);
    qorb::CName back;
    ASSERT_TRUE(back.Load(m));
    EXPECT_EQ(back.GetName(), qorb::String("布料 A"));
    int five = 0;
    m >> five;
    EXPECT_EQ(five, 5);
}

TEST(Texture, ConstructorsAndRecord) {
    qorb::Texture a;
    EXPECT_EQ(a.GetTextureID(), 0xFFFFFFFFu);
    EXPECT_TRUE(a.IsMipMap());
    EXPECT_EQ(a.GetType(), 0ul);
    EXPECT_EQ(a.GetImage().GetWidth(), 0u);
    qorb::Texture b("textures/布.png", 3);
    EXPECT_EQ(b.GetTextureID(), 0xFFFFFFFFu);
    EXPECT_TRUE(b.IsMipMap());
    EXPECT_EQ(b.GetType(), 3ul);
    b.IsMipMap() = false;
    b.GetImage().SetSize(2, 2);

    CmemStream m;
    m.SetAsciiMode(true);
    ASSERT_TRUE(b.Save(m));
    EXPECT_FALSE(m.CStreamBaseO::ascii());
    std::string path = "textures/布.png";
    // The path takes 16 bytes in UTF-8, where the Chinese character needs 3, and 15 on disk, so
    // the record is 4 + 15 + 4 + 1 = 24 bytes.
    ASSERT_EQ(m.size(), 4u + (path.size() - 1) + 4 + 1);  // name (布 is 2 bytes on disk), type, flag; no image
    m << 9;
    qorb::Texture c;
    ASSERT_TRUE(c.Load(m));
    EXPECT_EQ(c.GetName(), qorb::String(path.c_str()));
    EXPECT_EQ(c.GetType(), 3ul);
    EXPECT_FALSE(c.IsMipMap());
    EXPECT_EQ(c.GetImage().GetWidth(), 0u);
    int nine = 0;
    m >> nine;
    EXPECT_EQ(nine, 9);
}

TEST(Texture, ReloadReadsTheNamedFileAndFitsItToTheSharedTexture) {
    corvane::testing::ScopedHome home;
    qorb::CImagePixel big;
    big.SetSize(1024, 600);
    big.Fill(qorb::CiColor((unsigned char)10, 20, 30, 255));
    std::string file = (home.path() / "Big.PNG").string();
    {
        // The inner scope destroys the write stream before Reload opens the same file, so the PNG
        // is complete by then.
        qorb::CStreamFile f(file.c_str(), qorb::CStreamFile::modeWrite);
        ASSERT_TRUE(qorb::PNGImage(big).Write(f));
    }
    qorb::Texture t(file.c_str(), 0);
    ASSERT_TRUE(t.Reload(true));
    // The longer side shrinks to 512 and the other follows in proportion: 600 * 512 / 1024 = 300.
    EXPECT_EQ(t.GetImage().GetWidth(), 512u);
    EXPECT_EQ(t.GetImage().GetHeight(), 300u);
    EXPECT_EQ((unsigned long)t.GetImage()(100, 100), (unsigned long)big(0, 0));
    // The full width returns, so this call reads the file again; the reduced image could not
    // supply 1024 columns.
    ASSERT_TRUE(t.Reload(false));
    EXPECT_EQ(t.GetImage().GetWidth(), 1024u);

    qorb::Texture missing((home.path() / "none.bmp").string().c_str(), 0);
    missing.GetImage().SetSize(3, 3);
    // A failed reload must keep the old 3x3 image.
    EXPECT_FALSE(missing.Reload(true));
    EXPECT_EQ(missing.GetImage().GetWidth(), 3u);
    qorb::Texture unknown((home.path() / "x.gif").string().c_str(), 0);
    EXPECT_FALSE(unknown.Reload(true));
}

TEST(GeoEntity, CopyAndVirtualAssignment) {
    qorb::CSpline a;
    a.SetName("neck_line");
    a.SetType(7);
    a.AddCtrlPt(Pnt3(1, 2, 3));
    qorb::CSpline b;
    qorb::CGeoEntity& eb = b;
    // Both sides have the base as static type, so the assignment has to be virtual; a base-only
    // copy would leave b without the control point.
    eb = static_cast<const qorb::CGeoEntity&>(a);  // through the base: a spline copies whole
    EXPECT_EQ(b.GetName(), CString("neck_line"));
    EXPECT_EQ(b.GetType(), 7);
    EXPECT_EQ(b.size(), 1);
}
