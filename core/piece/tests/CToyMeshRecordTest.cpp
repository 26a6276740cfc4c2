// The piece record in every form: round trips byte for byte, the progress sequence, the robustness
// table (counts, cut-off records, damaged names and ids) and the older, template and exchange forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/piece/CToyMesh.h"
#include "core/piece/tests/PieceFixtures.h"
#include "platform/Prompt.h"
#include "qorb/Scene.h"
#include "qorb/Stream.h"
#include "qorb/Texture.h"

using namespace qorb;
using piece_fixtures::FilledPiece;
using piece_fixtures::Grid;

namespace {

// The length is passed explicitly, so zero bytes inside a binary record survive the copy; building
// the string from the pointer alone would stop at the first one.
std::string Bytes(const CmemStream& s) { return std::string(reinterpret_cast<const char*>(s.data()), s.size()); }

// Writing and reading a piece both take a scene, so each test makes one of these and passes it to
// both sides. The texture has to be created before index 0 can be given its image size.
struct Scene {
    Scene() {
        scene.CreateTexture();
        scene.GetTexture(0)->GetImage().SetSize(3, 2);
    }
    C3DScene scene;
};

// The record of piece in the given mode.
std::string Write(const CToyMesh& piece, bool text, C3DScene& scene) {
    CmemStream s;
    s.SetAsciiMode(text);
    // EXPECT and not ASSERT: gtest's ASSERT macros return without a value, which a function
    // returning a string does not allow. A failed save is reported and the bytes written so far
    // are still handed back.
    EXPECT_TRUE(piece.SaveWY(s, scene));
    return Bytes(s);
}

// Copies the bytes into a fresh stream and reads them from there. LoadWY takes a binary flag, the
// reverse of text, hence the negation. The result is returned unchecked because several tests
// expect the read to fail.
bool Read(CToyMesh& piece, const std::string& bytes, bool text, C3DScene& scene) {
    CmemStream s;
    s.write(bytes.data(), unsigned(bytes.size()));
    return piece.LoadWY(s, scene, 1.0f, "t.wy", !text);
}

// The parameter is the text flag handed to Write and Read: false for the binary form, true for the
// text form.
class RecordModes : public ::testing::TestWithParam<bool> {};

// Writes a piece, reads it back and writes it again. Comparing the two records catches a field
// that is written but lost or changed on reading, without a check per field. The field checks at
// the end cover what equal bytes cannot show, such as the rebuilt edges.
TEST_P(RecordModes, FullPieceRoundTripsByteForByte) {
    const bool text = GetParam();
    Scene sc;
    CToyMesh piece = FilledPiece();
    piece.ComputeNormals(false, true);  // what the reader rebuilds
    piece.m_Arrows[0].trunkMethod = 1;   // the arrow reader's value for "none"
    // From here on, fields get recognisable values, so that a reader that drops one changes the
    // second record. The barycentric weights add up to 1.
    piece.GetV(2).parentFaceId = 3;
    piece.GetV(2).parentBary = Pnt3(0.1, 0.2, 0.7);
    piece.GetF(1).sourceFaceId = 9;
    piece.GetF(0).GetSubMeshID() = 2;
    piece.m_bHasTexCoord = true;
    piece.GetV(3).UV() = Pnt2(0.25, 0.75);
    piece.m_Scld = 6;
    piece.m_Color = 0x123456;
    piece.m_MarkPts[0].face = 1;
    piece.m_MarkPts[0].basePt2D = Pnt3(3, 4, 0);
    const std::string first = Write(piece, text, sc.scene);
    CToyMesh back;
    ASSERT_TRUE(Read(back, first, text, sc.scene));
    EXPECT_FALSE(back.IsRecordDamaged());
    const std::string second = Write(back, text, sc.scene);
    // The form with four iterators copes with records of different lengths. The offset never
    // passes the end of first, so the substr in the message is valid even when one record is just
    // a prefix of the other.
    const auto diff = std::mismatch(first.begin(), first.end(), second.begin(), second.end());
    EXPECT_EQ(second, first) << "first difference at " << (diff.first - first.begin()) << ": "
                             << first.substr(diff.first - first.begin(), 40);
    EXPECT_EQ(back.GetVSize(), piece.GetVSize());
    EXPECT_EQ(back.GetF(1).sourceFaceId, 9);
    EXPECT_EQ(back.GetV(2).parentFaceId, 3);
    EXPECT_EQ(back.m_TexFileName, String("fabric.bmp"));
    EXPECT_EQ(back.m_Texts.size(), 1u);
    // Marks are numbered from 1 in list order; a second mark would get 2.
    EXPECT_EQ(back.m_MarkPts[0].number, 1);
    EXPECT_GT(back.GetESize(), 0);  // edges rebuilt
    EXPECT_EQ(back.m_LoopPts.size(), 1u);
}

// "XXOK" closes a record, and its absence is how the reader notices a cut at a group boundary. A
// caller therefore cannot rely on the return value alone: a true result may come with the damaged
// flag set.
TEST_P(RecordModes, CutShortRecordFinishesButIsMarkedDamaged) {
    const bool text = GetParam();
    Scene sc;
    const std::string full = Write(FilledPiece(), text, sc.scene);
    // Up to the end of the "TYPE " group: the piece finishes, flagged.
    const std::string cut = full.substr(0, full.rfind("XXOK"));
    CToyMesh back;
    EXPECT_TRUE(Read(back, cut, text, sc.scene));
    EXPECT_TRUE(back.IsRecordDamaged());
    // The type is in the last group before the cut, so its value shows that everything up to there
    // was still read.
    EXPECT_EQ(back.m_Type, 2);
    // Every shorter cut either fails or finishes flagged: never a whole piece without a sign.
    for (std::size_t n = 0; n < full.rfind("XXOK") + 4; n += 7) {
        CToyMesh p;
        const bool ok = Read(p, full.substr(0, n), text, sc.scene);
        EXPECT_TRUE(!ok || p.IsRecordDamaged()) << n;
    }
}

// Runs each RecordModes test twice, once per form.
INSTANTIATE_TEST_SUITE_P(Both, RecordModes, ::testing::Values(false, true));

// Grid(1, 1) is left without m_bUnwrapped, so "MSEP" is 0 and the groups "VER2" and "LPPT" must be
// absent altogether, not written with a count of zero.
TEST(PieceRecord, NotUnwrappedPieceWritesNoPatternGroups) {
    Scene sc;
    CToyMesh piece(Grid(1, 1));
    const std::string b = Write(piece, true, sc.scene);
    EXPECT_NE(b.find("MSEP 0\n"), std::string::npos);
    EXPECT_EQ(b.find("VER2"), std::string::npos);
    EXPECT_EQ(b.find("LPPT"), std::string::npos);
    // The expected ending is 12 characters long: 7 for "TYPE 1" with its line break and 5 for
    // "XXOK" with its own.
    EXPECT_EQ(b.substr(b.size() - 12), "TYPE 1\nXXOK\n");
}

// The step of 0.2 is 100 percent over 500 items: 100 vertices, 100 normals and 300 faces. Vertices
// end at 100 * 0.2 = 20 and normals at 200 * 0.2 = 40; the last face, item 499, gives 99.8, which
// is cut to 99.
TEST(PieceRecord, ProgressRisesPerVertexNormalAndFaceThenZero) {
    // 100 vertices, 300 faces: s = 0.2, normals from 20, faces from 40, last face 99, then 0.
    CToyMesh piece;
    piece.SetVSize(100);
    piece.SetFSize(300);
    // Only the number of faces matters for the progress, so they can all share one triangle. The
    // vertex ids must still exist in the piece.
    for (ZFace& f : piece.m_faces) f.SetVertex(0, 1, 2);
    Scene sc;
    // The recorder has to exist before the save, or there would be no events to collect.
    platform::PromptRecorder rec;
    CmemStream s;
    piece.SaveWY(s, sc.scene);
    std::vector<int> seq;
    for (const auto& e : rec.EventsOf(platform::PromptRecorder::Event::Progress)) seq.push_back(e.value);
    ASSERT_GE(seq.size(), 3u);
    EXPECT_EQ(seq.front(), 0);
    EXPECT_EQ(seq[seq.size() - 2], 99);
    EXPECT_EQ(seq.back(), 0);
    // Stops before the last entry, because the closing 0 breaks the rise. Steps of exactly 1 also
    // mean that a value is not reported twice: the 500 items give the 100 values 0 to 99, followed
    // by the 0.
    for (std::size_t i = 1; i + 1 < seq.size(); ++i) EXPECT_EQ(seq[i], seq[i - 1] + 1) << i;
    EXPECT_NE(std::find(seq.begin(), seq.end(), 20), seq.end());
}

// Each case edits the text record of a small piece; the read must fail (ok false) or flag it.
TEST(PieceRecord, RobustnessTable) {
    Scene sc;
    CToyMesh src(Grid(1, 1));
    // Without this flag the pattern groups would not be written, and the case that edits "VER2"
    // would have nothing to find.
    src.m_bUnwrapped = true;
    src.m_TexFileName = String("a.bmp");
    const std::string good = Write(src, true, sc.scene);
    struct Case {
        const char* what;
        std::string from, to;
        bool ok, damaged;
    };
    // Grid(1, 1) has 4 vertices and 2 faces, which is where the counts in the search strings come
    // from. Bad counts and ids fail the read. A name with folders is repaired and flagged, while
    // an unknown tag is passed over without a flag, so new groups do not make a record damaged.
    const Case cases[] = {
        {"normal count above vertex count", "NORM 4\n", "NORM 5\n", false, true},
        {"huge face count", "FACE 2\n", "FACE 2000000000\n", false, true},
        {"negative count", "BDLN 0\n", "BDLN -3\n", false, true},
        {"VER2 changes the vertex count", "VER2 4\n", "VER2 3\n", false, true},
        {"face names a missing vertex", "FACE 2\n0 1 3", "FACE 2\n0 1 7", false, true},
        {"texture name with folders", "TXNM 5 a.bmp", "TXNM 11 ../../a.bmp", true, true},
        {"texture name longer than what remains", "TXNM 5 a.bmp", "TXNM 99999 a.bmp", false, true},
        {"unknown tag between groups", "MMWD", "QQQQMMWD", true, false},
    };
    for (const Case& c : cases) {
        std::string bytes = good;
        // The first match is the one replaced. A search string that no longer occurs stops the
        // test here; otherwise the case would read an unedited record.
        const std::size_t at = bytes.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.what;
        bytes.replace(at, c.from.size(), c.to);
        CToyMesh p;
        EXPECT_EQ(Read(p, bytes, true, sc.scene), c.ok) << c.what;
        EXPECT_EQ(p.IsRecordDamaged(), c.damaged) << c.what;
        // Applies to the name with folders: "../../a.bmp" is reduced to its last part, "a.bmp".
        if (c.ok && c.damaged) {
            EXPECT_EQ(p.m_TexFileName, String("a.bmp")) << c.what;
        }
    }
}

// An id that names no vertex, edge or face of the piece fails the read, flagged: walks index by them.
TEST(PieceRecord, IdsBeyondThePieceFailTheRead) {
    Scene sc;
    struct Case {
        const char* what;
        void (*spoil)(CToyMesh&);
    };
    // Valid ids run from 0 to size - 1, so the size itself is the smallest one that is too large
    // and catches a check that is off by one. The face point uses -7 and not -1, since -1 is what
    // the reader itself stores for a pencil point without a face.
    const Case cases[] = {
        {"notch face", [](CToyMesh& p) { p.m_Notch3D[0].faces[1] = p.GetFSize(); }},
        {"mark face", [](CToyMesh& p) { p.m_MarkPts[0].face = p.GetFSize() + 5; }},
        {"arrow end face", [](CToyMesh& p) { p.m_Arrows[0].endFaces[1] = p.GetFSize(); }},
        {"trace vertex", [](CToyMesh& p) { p.m_ClineInfo2D[0].vertexIds.push_back(p.GetVSize()); }},
        {"trace edge", [](CToyMesh& p) { p.m_LineInfo2D[0].edgeIds.push_back(1000000); }},
        {"feature face point", [](CToyMesh& p) { p.m_FeaLinePts.faceIds[0] = -7; }},
    };
    for (bool text : {true, false}) {
        // The unspoiled piece must read without a flag first. Only then can the failures below be
        // put down to the one id each case changes.
        CToyMesh good = FilledPiece();
        CToyMesh back;
        ASSERT_TRUE(Read(back, Write(good, text, sc.scene), text, sc.scene));
        EXPECT_FALSE(back.IsRecordDamaged());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            CToyMesh piece = FilledPiece();
            c.spoil(piece);
            CToyMesh p;
            // Write expects the save to succeed, so the writer passes the bad id through and it is
            // the reader that has to refuse it.
            EXPECT_FALSE(Read(p, Write(piece, text, sc.scene), text, sc.scene));
            EXPECT_TRUE(p.IsRecordDamaged());
        }
    }
}

TEST(PieceRecord, MarkBaseFromFaceAndPencilFaceRepair) {
    Scene sc;
    CToyMesh piece(Grid(2, 1));
    piece.m_bUnwrapped = true;
    CMarkPoint m;
    m.face = 1;
    m.bary = Pnt3(0.2, 0.3, 0.5);
    // push_back stores a copy, so setting basePt2D afterwards affects only the second mark. The
    // first goes into the record with its base point unset, the second with (3, 4, 0).
    piece.m_MarkPts.push_back(m);  // base point not computed
    m.basePt2D = Pnt3(3, 4, 0);
    piece.m_MarkPts.push_back(m);
    CFreehandLine one;
    one.pts3D.push_back(Pnt3(0, 0, 0));
    // Unlike the ids that fail the read, a pencil point's bad face is repaired: it becomes -1, the
    // read succeeds and the piece is flagged.
    one.faceIds.push_back(77);  // no such face, no neighbour
    piece.m_PencilLines.push_back(one);
    CToyMesh back;
    ASSERT_TRUE(Read(back, Write(piece, false, sc.scene), false, sc.scene));
    const ZFace& f = back.GetF(1);
    // The base point is the weighted sum of the face's 2D corners, with the weights taken in the
    // order of the face's vertex indices.
    const Pnt3 want = back.GetV(f.GetIndex(0)).Co2d() * 0.2 + back.GetV(f.GetIndex(1)).Co2d() * 0.3 +
                      back.GetV(f.GetIndex(2)).Co2d() * 0.5;
    EXPECT_PNT_NEAR(back.m_MarkPts[0].basePt2D, want, 1e-12);
    // A tolerance of 0: a base point that is already set must come back exactly, not be computed
    // again from the face.
    EXPECT_PNT_NEAR(back.m_MarkPts[1].basePt2D, Pnt3(3, 4, 0), 0);
    EXPECT_EQ(back.m_MarkPts[1].number, 2);
    EXPECT_EQ(back.m_PencilLines[0].faceIds[0], -1);
    EXPECT_TRUE(back.IsRecordDamaged());
}

// A fuzz input: the marks come before the faces they lie on. Their base point is taken from the
// face once the whole record is read, so what is written reads back and writes the same bytes.
TEST(PieceRecord, MarkBeforeItsFacesGetsItsBaseAndRoundTrips) {
    Scene sc;
    // "CTLP" and "CBAR" each take nine points, so the same nine lines serve both.
    std::string nine;
    for (int i = 0; i < 9; ++i) nine += "0 0 0\n";
    const std::string fixture = "MSID 0\nVER3 3\n0 0 0\n1 0 0\n0 1 0\nMSEP 1\nVER2 3\n0 0 0\n2 0 0\n0 2 0\n"
                                "PONT 1\nTYPE 2\nSIZE 1\nCTLP " + nine + "CBAR " + nine +
                                "FCID 0\nBARY 0.2 0.3 0.5\nBSPT -10000 -10000 -10000\nFG2D 0\nFG3D 0\nEEND\n"
                                "FACE 1\n0 1 2 0\nXXOK\n";
    CToyMesh piece;
    ASSERT_TRUE(Read(piece, fixture, true, sc.scene));
    ASSERT_EQ(piece.m_MarkPts.size(), 1u);
    // The face's 2D corners are (0, 0), (2, 0) and (0, 2). With weights 0.2, 0.3 and 0.5 this
    // gives x = 0.3 * 2 = 0.6 and y = 0.5 * 2 = 1.0. The -10000 values in "BSPT" count as not
    // computed and are replaced.
    EXPECT_PNT_NEAR(piece.m_MarkPts[0].basePt2D, Pnt3(0.6, 1.0, 0), 1e-12);
    for (bool text : {true, false}) {
        SCOPED_TRACE(text ? "text" : "binary");
        const std::string first = Write(piece, text, sc.scene);
        CToyMesh back;
        ASSERT_TRUE(Read(back, first, text, sc.scene));
        EXPECT_EQ(Write(back, text, sc.scene), first);
    }
}

TEST(PieceRecord, ArrowlessPieceLeavesArrowsAsTheyWere) {
    Scene sc;
    CToyMesh piece(Grid(1, 1));
    piece.m_bUnwrapped = true;
    const std::string b = Write(piece, true, sc.scene);
    EXPECT_NE(b.find("GL3D \nEND!\n"), std::string::npos);
    CToyMesh back;
    // The target already holds an arrow, and an empty "GL3D" group does not clear it. Code that
    // reads into a piece already in use must expect its old arrows to remain.
    back.m_Arrows.push_back(CGline());
    ASSERT_TRUE(Read(back, b, true, sc.scene));
    EXPECT_EQ(back.m_Arrows.size(), 1u);
}

// The older form is read from binary streams (its values follow their tags without a delimiter).
TEST(PieceOlderForm, RoundTripKeepsWhatTheFormCarries) {
    Scene sc;
    CToyMesh piece = FilledPiece();
    piece.GetF(1).sourceFaceId = 9;
    piece.m_GLines2D[0].ipts.push_back(Pnt3(0.5, 0.5, 0));
    // Saves p, loads the result into back and returns the bytes p was saved as. The return value
    // therefore describes the first argument, not the piece just read.
    auto cycle = [&](const CToyMesh& p, CToyMesh& back) {
        CmemStream s;
        EXPECT_TRUE(p.Save(s, sc.scene));
        const std::string bytes = Bytes(s);
        EXPECT_TRUE(back.Load(s, sc.scene));
        EXPECT_FALSE(back.IsRecordDamaged());
        back.m_bUnwrapped = p.m_bUnwrapped;  // not carried; the projection groups follow it
        return bytes;
    };
    CToyMesh back, again;
    // The bytes of this first save are ignored, since the piece still holds things the form drops.
    // The comparison starts with back, which has already been through the form once.
    cycle(piece, back);
    const std::string second = cycle(back, again);
    CToyMesh third;
    EXPECT_EQ(cycle(again, third), second);  // stable after the fields the form does not carry
    EXPECT_EQ(back.GetVSize(), piece.GetVSize());
    EXPECT_EQ(back.GetF(1).sourceFaceId, 9);
    EXPECT_EQ(back.m_SplineVarray.size(), 1u);
    EXPECT_EQ(back.m_LineArr.size(), 1u);
    EXPECT_EQ(back.m_3DCline.GetCLineSize(), piece.m_3DCline.GetCLineSize());
    EXPECT_EQ(back.m_Notch3D.size(), 1u);
    EXPECT_EQ(back.m_Arrows.size(), 1u);
    EXPECT_EQ(back.m_PencilLines.size(), 1u);
    EXPECT_EQ(back.m_MarkPts.size(), 1u);
    ASSERT_EQ(back.m_GLines2D.size(), 1u);
    EXPECT_EQ(back.m_GLines2D[0].ipts.size(), 1u);
    EXPECT_EQ(back.m_TexFileName, String("fabric.bmp"));
    // Not carried: texts, button holes, 2D notches.
    EXPECT_EQ(back.m_Texts.size(), 0u);
    EXPECT_EQ(back.m_ButtonHoles.size(), 0u);
    EXPECT_EQ(back.m_Notch2D.size(), 0u);
    // "EXPT" of older files reads into the same mark list.
    CmemStream s;
    piece.Save(s, sc.scene);
    std::string b = Bytes(s);
    // Both tags have four letters, so the rest of the record keeps its place.
    b.replace(b.find("PONT"), 4, "EXPT");
    CmemStream in;
    in.write(b.data(), unsigned(b.size()));
    CToyMesh old;
    ASSERT_TRUE(old.Load(in, sc.scene));
    EXPECT_EQ(old.m_MarkPts.size(), 1u);
}

// An arrow whose record fails ends the older record there: no half-read arrow, nothing read from the
// middle of it, and what the piece then writes reads back to the same bytes.
TEST(PieceOlderForm, DamagedArrowEndsTheRecord) {
    Scene sc;
    CToyMesh piece = FilledPiece();
    // Two arrows, so that a whole one comes before the damaged one and can be seen to be kept.
    piece.m_Arrows.push_back(piece.m_Arrows[0]);
    CmemStream s;
    ASSERT_TRUE(piece.Save(s, sc.scene));
    std::string b = Bytes(s);
    // The second arrow's "ENDF" becomes a tag no arrow knows.
    const std::size_t second = b.find("ENDF", b.find("ENDF", b.find("AROW")) + 4);
    ASSERT_NE(second, std::string::npos);
    b.replace(second, 4, "QQQQ");
    CmemStream in;
    in.write(b.data(), unsigned(b.size()));
    CToyMesh back;
    // In this form a damaged arrow does not fail the load. The call returns true and only the flag
    // tells that the rest of the record was left unread.
    ASSERT_TRUE(back.Load(in, sc.scene));
    EXPECT_TRUE(back.IsRecordDamaged());
    EXPECT_EQ(back.m_Arrows.size(), 1u);
    EXPECT_EQ(back.m_Arrows[0].trunkMethod, 1);  // read whole: an unset method becomes 1
    EXPECT_EQ(back.m_PencilLines.size(), 0u);  // after the arrows: not read
    EXPECT_EQ(back.m_SplineVarray.size(), 1u);  // before them: kept
    CmemStream first;
    back.Save(first, sc.scene);
    CToyMesh again;
    ASSERT_TRUE(again.Load(first, sc.scene));
    // The flag belongs to the reading, not to the data: a record saved from the damaged piece is
    // whole and loads without it.
    EXPECT_FALSE(again.IsRecordDamaged());
    CmemStream twice;
    again.Save(twice, sc.scene);
    EXPECT_EQ(Bytes(twice), Bytes(first));
}

// A texture name of malformed bytes reads as replacement characters, four bytes each once written:
// one that would be too long to read back is kept by none (found by fuzzing).
TEST(PieceRecord, TextureNameTooLongOnceWrittenIsDropped) {
    Scene sc;
    const std::string bytes = Write(FilledPiece(), false, sc.scene);
    // The four raw bytes of a count as they lie in memory, which matches the binary record on a
    // little-endian machine.
    auto le32 = [](std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    // In the binary form the name's length stands twice, before and after a space, ahead of the
    // characters. Both copies have to be changed together with the name below.
    const std::string name = "TXNM " + le32(10) + " " + le32(10) + "fabric.bmp";
    const std::size_t at = bytes.find(name);
    ASSERT_NE(at, std::string::npos);
    std::string spoiled = bytes;
    // The byte 0xFF never occurs in valid UTF-8, so each of the 600 becomes one replacement
    // character. At four bytes each the name would take 2400 bytes when written.
    spoiled.replace(at, name.size(), "TXNM " + le32(600) + " " + le32(600) + std::string(600, '\xFF'));
    CToyMesh back;
    ASSERT_TRUE(Read(back, spoiled, false, sc.scene));
    EXPECT_TRUE(back.IsRecordDamaged());
    EXPECT_EQ(back.m_TexFileName, String());
    // With the name dropped, the piece must write a record that reads back and stays the same from
    // then on.
    const std::string once = Write(back, false, sc.scene);
    CToyMesh again;
    ASSERT_TRUE(Read(again, once, false, sc.scene));
    EXPECT_EQ(Write(again, false, sc.scene), once);
}

TEST(PieceTemplate, CountsAndMissingFlags) {
    Scene sc;
    CToyMesh piece;
    piece.m_MeshId = 8;
    piece.m_SplineVarray.push_back(piece_fixtures::Spline({Pnt3(0, 0, 0), Pnt3(1, 0, 0)}));
    piece.m_SplineVarray.push_back(piece_fixtures::Spline({Pnt3(1, 0, 0), Pnt3(1, 1, 0)}));
    piece.m_SplBoundFlags = cvector<bool>(2, true);
    // Three default lines are enough, as only their number is checked after the read.
    piece.m_LineArr.resize(3);
    CmemStream s;
    ASSERT_TRUE(piece.SavePtnTemplate(s, sc.scene));
    const std::string b = Bytes(s);
    CToyMesh back;
    CmemStream in;
    in.write(b.data(), unsigned(b.size()));
    ASSERT_TRUE(back.LoadPtnTemplate(in, sc.scene, 1.0f, "t.ptn", true));
    EXPECT_EQ(back.m_MeshId, 8);
    EXPECT_EQ(back.m_SplineVarray.size(), 2u);
    EXPECT_EQ(back.m_SplBoundFlags.size(), 2u);
    EXPECT_TRUE(back.m_SplBoundFlags[1]);
    EXPECT_EQ(back.m_LineArr.size(), 3u);
    EXPECT_FALSE(back.IsRecordDamaged());
    // Without "SMLN": two flags, both false.
    std::string noFlags = b;
    // The flags lie directly between these two tags, so erasing from one to the other removes the
    // whole group and leaves the lines in place.
    const std::size_t a = noFlags.find("SMLN "), e = noFlags.find("SGLN ");
    noFlags.erase(a, e - a);
    CmemStream in2;
    in2.write(noFlags.data(), unsigned(noFlags.size()));
    CToyMesh back2;
    ASSERT_TRUE(back2.LoadPtnTemplate(in2, sc.scene, 1.0f, "t.ptn", true));
    // The flag list is sized to the splines even when the record has no flags, so it can be
    // indexed by spline.
    ASSERT_EQ(back2.m_SplBoundFlags.size(), 2u);
    EXPECT_FALSE(back2.m_SplBoundFlags[0]);
    EXPECT_FALSE(back2.m_SplBoundFlags[1]);
}

// The smallest exchange record the tests need: three vertices and one face. The face line holds
// three vertex ids followed by the submesh id, here 5. Tests edit the text by searching for "0 1 2
// 5" and "MSEND", so those must stay in it.
std::string ExchangePiece() {
    return "TYMSID 3\nMSANGL 30\nMSVERT 3\n0 0 0\n1 0 0\n0 1 0\nMSFACE 1\n0 1 2 5\n"
           "MSTFNM 5 a.bmp\nISMSST 1\nMSEND \n";
}

TEST(PieceExchange, VersionsUpTo11999ReadAndLaterOnesAreRefused) {
    Scene sc;
    // 11999 is the last version accepted and 12000 the first refused, with the same bytes each
    // time, so the version alone decides.
    for (int version : {11000, 11999, 12000}) {
        const std::string b = ExchangePiece();
        CmemStream s;
        s.write(b.data(), unsigned(b.size()));
        CToyMesh p;
        const bool ok = p.LoadKQ(s, sc.scene, version, "x.kq", false);
        EXPECT_EQ(ok, version <= 11999) << version;
        if (!ok) continue;
        EXPECT_EQ(p.m_MeshId, 3);
        EXPECT_EQ(p.GetVSize(), 3);
        EXPECT_PNT_NEAR(p.GetV(1).Co3d(), Pnt3(1, 0, 0), 0);
        EXPECT_EQ(p.GetF(0).GetSubMeshID(), 5);
        EXPECT_TRUE(p.m_bHasTexCoord);
        EXPECT_FALSE(p.IsRecordDamaged());
    }
    // A face naming a missing vertex fails.
    std::string bad = ExchangePiece();
    bad.replace(bad.find("0 1 2 5"), 7, "0 1 9 5");
    CmemStream s;
    s.write(bad.data(), unsigned(bad.size()));
    CToyMesh p;
    // Version 11999 is accepted above, so the refusal here comes from vertex 9 in a piece of
    // three.
    EXPECT_FALSE(p.LoadKQ(s, sc.scene, 11999, "x.kq", false));
}

TEST(PieceExchange, TexturePaintGetsItsQuadsAndAFailingPaintReaderFailsThePiece) {
    Scene sc;
    const std::string paint =
        "TEXPAT \nTPTWTH 512\nTPBWTH 16\nTPBSZE 32\nTPNIMG 1\nTPFINF 1\n32 64 1 0\nTPEND \n";
    std::string b = ExchangePiece();
    // The paint block goes before "MSEND", which closes the piece.
    b.insert(b.find("MSEND"), paint);
    CmemStream s;
    s.write(b.data(), unsigned(b.size()));
    CToyMesh p;
    ASSERT_TRUE(p.LoadKQ(s, sc.scene, 11999, "x.kq", false));
    ASSERT_EQ(p.m_TexPaint.m_FaceRecords.size(), 1u);
    const _TexPaintRecord& r = p.m_TexPaint.m_FaceRecords[0];
    // The position comes from the first two numbers of the face's line, "32 64 1 0".
    EXPECT_EQ(r.x, 32);
    EXPECT_EQ(r.y, 64);
    // The quads lie in the face's block of the paint texture, and the paint geometry is the face's.
    for (const auto& quad : r.uv)
        for (const Pnt2& c : quad) {
            EXPECT_GE(c.x, 0.0);
            EXPECT_LE(c.x, 1.0);
        }
    // Corners 0 and 2 must differ in x, or the quad would have collapsed to no width while still
    // passing the range check.
    EXPECT_NE(r.uv[0][2].x, r.uv[0][0].x);
    EXPECT_PNT_NEAR(r.corners[1], Pnt3(1, 0, 0), 1e-12);
    // The mean of the corners (0, 0), (1, 0) and (0, 1) is one third in x and in y.
    EXPECT_PNT_NEAR(r.centroid, Pnt3(1.0 / 3, 1.0 / 3, 0), 1e-12);

    // A paint block the reader refuses fails the piece, flagged.
    std::string bad = ExchangePiece();
    // A negative face count is what makes the paint reader refuse the block.
    bad.insert(bad.find("MSEND"), "TEXPAT \nTPFINF -1\nTPEND \n");
    CmemStream s2;
    s2.write(bad.data(), unsigned(bad.size()));
    CToyMesh q;
    EXPECT_FALSE(q.LoadKQ(s2, sc.scene, 11999, "x.kq", false));
    EXPECT_TRUE(q.IsRecordDamaged());
}

TEST(PieceRecord, PerVertexOriginalIdsAndSplineFlagOrder) {
    Scene sc;
    CToyMesh src(Grid(1, 1));
    src.m_bUnwrapped = true;
    const std::string good = Write(src, true, sc.scene);
    // Works on a copy of the good record. If the text to replace is missing, the failure is
    // reported and the copy is returned unedited, because calling replace with npos would throw.
    auto edited = [&](const std::string& from, const std::string& to) {
        std::string bytes = good;
        const std::size_t at = bytes.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) bytes.replace(at, from.size(), to);
        return bytes;
    };
    // As many values as vertices (and a different face count): the older per-vertex form.
    CToyMesh perVertex;
    // The count decides what the values mean: 4 matches the vertices and not the 2 faces, so they
    // go to the vertices and the faces keep -1. In the next case 2 matches the faces.
    ASSERT_TRUE(Read(perVertex, edited("MFIN 2\n-1 -1 ", "MFIN 4\n5 6 7 8 "), true, sc.scene));
    for (int v = 0; v < 4; ++v) EXPECT_EQ(perVertex.GetV(v).sourceIndex, 5 + v) << v;
    EXPECT_EQ(perVertex.GetF(0).sourceFaceId, -1);
    CToyMesh perFace;
    ASSERT_TRUE(Read(perFace, edited("MFIN 2\n-1 -1 ", "MFIN 2\n3 4 "), true, sc.scene));
    EXPECT_EQ(perFace.GetF(0).sourceFaceId, 3);
    EXPECT_EQ(perFace.GetF(1).sourceFaceId, 4);

    // Three splines with flags; then the flags written before the splines, and fewer of them.
    CToyMesh withSplines(Grid(1, 1));
    withSplines.m_bUnwrapped = true;
    for (int k = 0; k < 3; ++k)
        withSplines.m_SplineVarray.push_back(piece_fixtures::Spline({Pnt3(k, 0, 0), Pnt3(k + 1, 0, 0)}));
    withSplines.m_SplBoundFlags = cvector<bool>(3, false);
    withSplines.m_SplBoundFlags[0] = withSplines.m_SplBoundFlags[2] = true;
    const std::string t = Write(withSplines, true, sc.scene);
    const std::size_t spln = t.find("SPLN "), sbfg = t.find("SBFG "), scld = t.find("SCLD");
    // The three tags must come in this order, because the record is cut at them into head,
    // splines, flags and tail, and the cases put those parts together again in other orders.
    ASSERT_TRUE(spln < sbfg && sbfg < scld);
    const std::string splines = t.substr(spln, sbfg - spln), flags = t.substr(sbfg, scld - sbfg);
    const std::string head = t.substr(0, spln), tail = t.substr(scld);
    // The flags may come before or after the splines, and the list ends up as long as the splines
    // either way. Flags that are missing count as false: two given for three splines yield true,
    // true, false.
    const struct {
        const char* what;
        std::string bytes;
        std::vector<bool> want;
    } cases[] = {
        {"splines, then their flags", t, {true, false, true}},
        {"flags first", head + flags + splines + tail, {true, false, true}},
        {"two flags first", head + "SBFG 2\n1 1 " + splines + tail, {true, true, false}},
        {"splines without flags", head + splines + tail, {false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CToyMesh p;
        ASSERT_TRUE(Read(p, c.bytes, true, sc.scene));
        // The sizes must match before the loop indexes the flags by the expected list's length.
        ASSERT_EQ(p.m_SplBoundFlags.size(), c.want.size());
        for (unsigned k = 0; k < c.want.size(); ++k) EXPECT_EQ(bool(p.m_SplBoundFlags[k]), c.want[k]) << k;
    }
}

TEST(PieceTemplate, TextModeTakesLinesUnderEitherTag) {
    Scene sc;
    CToyMesh piece;
    piece.m_SplineVarray.push_back(piece_fixtures::Spline({Pnt3(0, 0, 0), Pnt3(1, 0, 0)}));
    piece.m_SplBoundFlags = cvector<bool>(1, false);
    piece.m_LineArr.resize(2);
    for (bool text : {true, false}) {
        SCOPED_TRACE(text ? "text" : "binary");
        CmemStream s;
        s.SetAsciiMode(text);
        ASSERT_TRUE(piece.SavePtnTemplate(s, sc.scene));
        std::string b = Bytes(s);
        const std::size_t at = b.find("SGLN");
        ASSERT_NE(at, std::string::npos);
        // A tag of the same length, so only the name of the group changes and its content stays
        // readable.
        b.replace(at, 4, "BGLN");
        CmemStream in;
        in.write(b.data(), unsigned(b.size()));
        CToyMesh back;
        ASSERT_TRUE(back.LoadPtnTemplate(in, sc.scene, 1.0f, "t.ptn", !text));
        // Binary templates know only "SGLN": the group is passed over.
        EXPECT_EQ(back.m_LineArr.size(), text ? 2u : 0u);
    }
}

}  // namespace
