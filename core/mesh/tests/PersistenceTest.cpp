/*
 * Checks that a mesh survives saving and loading through a memory stream, as text and as binary,
 * and that loading refuses damaged records. Sample gives a mesh with values away from the
 * defaults, SaveWY writes it and LoadWY reads it back from the same stream, so the mode passed to
 * LoadWY has to match the one used for writing. FromBytes feeds hand-written text to the loader.
 * The refusal cases load into a mesh that already has content, so a half-finished load would show.
 */
#include "core/mesh/ZBaseMesh.h"
#include "core/mesh/tests/MeshFixtures.h"
#include "qorb/Stream.h"

#include <gtest/gtest.h>

#include <string>

using namespace qorb;
using meshfix::Build;

namespace {
// One third has no finite decimal form, so the exact comparisons after a text round trip hold only
// if enough digits are written.
ZBaseMesh Sample() {
    ZBaseMesh m = Build(meshfix::TwoTriangles());
    m.SetSmoothAngle(42.5);
    m.GetV(3).UV() = Pnt2(0.25, 0.75);
    m.GetV(2).Co3d() = Pnt3(0.1, 1.0 / 3.0, -2.5e-7);
    m.GetF(1).GetVisible() = false;
    m.GetF(1).GetSubMeshID() = 7;
    return m;
}

std::string Bytes(const CmemStream& s) { return std::string(reinterpret_cast<const char*>(s.data()), s.size()); }

// The bytes go in with text mode off, and the mode wanted for reading is set afterwards.
CmemStream FromBytes(const std::string& b, bool text) {
    CmemStream s;
    s.SetAsciiMode(false);
    s.write(b.data(), unsigned(b.size()));
    s.SetAsciiMode(text);
    return s;
}
} // namespace

TEST(MeshPersistence, RoundTripInBothModes) {
    for (bool text : {true, false}) {
        ZBaseMesh src = Sample();
        CmemStream s;
        s.SetAsciiMode(text);
        ASSERT_TRUE(src.SaveWY(s));
        s << "TAIL";  // what follows belongs to the caller
        ZBaseMesh back;
        ASSERT_TRUE(back.LoadWY(s, 3.0f, CString("x"), text));
        char tail[4];
        ASSERT_EQ(s.read(tail, 4), 4u);
        EXPECT_EQ(std::string(tail, 4), "TAIL") << text;
        EXPECT_EQ(back.GetSmoothAngle(), 42.5);
        ASSERT_EQ(back.GetVSize(), 4);
        ASSERT_EQ(back.GetFSize(), 2);
        for (int v = 0; v < 4; ++v) {
            EXPECT_EQ(back.GetV(v).Co3d().x, src.GetV(v).Co3d().x);
            EXPECT_EQ(back.GetV(v).Co3d().y, src.GetV(v).Co3d().y);
            EXPECT_EQ(back.GetV(v).Co3d().z, src.GetV(v).Co3d().z);
            EXPECT_EQ(back.GetV(v).UV().y, src.GetV(v).UV().y);
        }
        for (int f = 0; f < 2; ++f)
            for (int k = 0; k < 3; ++k) EXPECT_EQ(back.GetF(f).p(k), src.GetF(f).p(k));
        EXPECT_FALSE(back.GetF(1).GetVisible());
        EXPECT_EQ(back.GetF(1).GetSubMeshID(), 7);
        // The text form has sections for the angle, the vertices and the faces but none for edges,
        // so the edges and adjacency checked here have to be rebuilt by the load.
        EXPECT_EQ(back.GetESize(), 5);
        EXPECT_EQ(back.GetF(0).GetAdjacent(1), 1);
        EXPECT_NEAR(back.GetF(0).Normal().z, 1, 1e-12);
    }
}

TEST(MeshPersistence, EmptyMeshTextForm) {
    ZBaseMesh empty;
    CmemStream s;
    s.SetAsciiMode(true);
    empty.SaveWY(s);
    EXPECT_EQ(Bytes(s), "SANG 180\nBSVT 0\nBSFC 0\n");
    ZBaseMesh back;
    // A value other than 180 shows that the angle really comes from the stream.
    back.SetSmoothAngle(1);
    ASSERT_TRUE(back.LoadWY(s, 3.0f, CString(), true));
    EXPECT_EQ(back.GetSmoothAngle(), 180);
    EXPECT_EQ(back.GetVSize(), 0);
    EXPECT_EQ(back.GetESize(), 0);
}

// Without the leading SANG tag the load still returns true but leaves the mesh alone: it keeps 4
// vertices and 2 faces although the stream says 0 of both.
TEST(MeshPersistence, MissingFirstTagReadsNoSection) {
    CmemStream s = FromBytes("BSVT 0\nBSFC 0\n", true);
    ZBaseMesh m = Build(meshfix::TwoTriangles());
    ASSERT_TRUE(m.LoadWY(s, 3.0f, CString(), true));
    EXPECT_EQ(m.GetVSize(), 4);
    EXPECT_EQ(m.GetFSize(), 2);
}

TEST(MeshPersistence, HostileRecordsAreRefusedAndLoseNothing) {
    // With 3 vertices the corners run from 0 to 2, so 3 and -1 are the nearest values outside on
    // either side.
    const std::string cases[] = {
        "SANG 180\nBSVT -3\n",                                         // negative count
        "SANG 180\nBSVT 2000000000\n0 0 0\n",                          // count far beyond the data
        "SANG 180\nBSVT 3\n0 0 0\n1 0 0\n0 1 0\n0 0\n0 0\n0 0\nBSFC 1\n1\n0 1 3\n0\n",   // corner too large
        "SANG 180\nBSVT 3\n0 0 0\n1 0 0\n0 1 0\n0 0\n0 0\n0 0\nBSFC 1\n1\n0 -1 2\n0\n",  // negative corner
        "SANG 180\nBSVT 3\n0 0 0\n1 0 0\n",                            // truncated
        "SANG 180\nBSVT 3\n0 0 0\n1 0 0\n0 1 0\n0 0\n0 0\n0 0\nBSFC 99999999\n1\n",  // face count
        "SANG 180\nBSVT 12345678901\n",                                // count beyond 32 bits
    };
    for (const std::string& c : cases) {
        CmemStream s = FromBytes(c, true);
        ZBaseMesh m = Build(meshfix::TwoTriangles());
        EXPECT_THROW(m.LoadWY(s, 3.0f, CString(), true), IOException) << c;
        // The old 4 vertices and 2 faces must still be there after the exception, even where the
        // vertex section was readable and the fault came later.
        EXPECT_EQ(m.GetVSize(), 4) << c;
        EXPECT_EQ(m.GetFSize(), 2) << c;
        EXPECT_EQ(m.GetSmoothAngle(), 180) << c;
    }
    // Binary: a vertex count of 0x7fffffff with a few bytes behind it.
    CmemStream b;
    b << "SANG ";
    b << 180.0;
    b << "BSVT ";
    b << int(0x7fffffff);
    b << 1.0 << 2.0;
    ZBaseMesh m;
    EXPECT_THROW(m.LoadWY(b, 3.0f, CString(), false), IOException);
    EXPECT_EQ(m.GetVSize(), 0);
}
