// The model section of the design file in both modes and the 3D-model form: round trips byte for
// byte, the spline numbering of older files, layer names and their limit, unknown tags, damaged
// counts and sections cut short.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "model/tests/ModelFixtures.h"
#include "platform/Prompt.h"
#include "qorb/DiskText.h"
#include "qorb/Scene.h"
#include "qorb/Stream.h"

using namespace qorb;
using namespace model_fixtures;

namespace {

std::string Bytes(const CmemStream& s) { return std::string(reinterpret_cast<const char*>(s.data()), s.size()); }

// Equal byte strings; otherwise where they part, without printing whole sections.
::testing::AssertionResult SameBytes(const std::string& a, const std::string& b) {
    if (a == b) return ::testing::AssertionSuccess();
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    const std::size_t from = i < 40 ? 0 : i - 40;
    return ::testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size() << ", first difference at "
                                         << i << ": ..." << ::testing::PrintToString(a.substr(from, 80)) << " vs ..."
                                         << ::testing::PrintToString(b.substr(from, 80));
}

std::string Write(const ZModel& m, bool text) {
    C3DScene scene;
    CmemStream s;
    s.SetAsciiMode(text);
    EXPECT_TRUE(m.SaveWY(s, scene));
    return Bytes(s);
}

bool Read(ZModel& m, const std::string& bytes, bool text, float version = 3.0f, bool* damaged = nullptr) {
    C3DScene scene;
    CmemStream s;
    s.write(bytes.data(), unsigned(bytes.size()));
    const bool ok = m.LoadWY(s, scene, version, ".wy", !text);
    if (damaged) *damaged = s.damaged();
    return ok;
}

// One name of the LAYT chunk as the section holds it: its disk length, a blank and the bytes (in
// binary mode the bytes as a counted string), then a newline.
std::string LayerNameBlock(const std::string& disk, bool text) {
    if (text) return std::to_string(disk.size()) + " " + disk + "\n";
    std::string b;
    const auto put = [&](std::uint32_t x) {
        for (int k = 0; k < 4; ++k) b += char((x >> (8 * k)) & 0xFF);
    };
    put(std::uint32_t(disk.size()));
    b += ' ';
    put(std::uint32_t(disk.size()));
    return b + disk + "\n";
}

C3DSpline SurfaceSpline(int id) {
    C3DSpline s;
    s.AddCtrlPt(Pnt3(0, 0, 0));
    s.AddCtrlPt(Pnt3(1, 0, 0));
    s.SetID(id);
    return s;
}

// A design with three pieces and something in every chunk.
std::unique_ptr<ZModel> Design() {
    auto m = std::make_unique<ZModel>();
    m->SetZModelMesh(*std::unique_ptr<CToyMesh>(Piece(0, 0, 3)));
    AddPieces(*m, {1, 2, 3});
    C3DLine line;
    line.id = 4;
    line.type = 0;
    m->GetCutLine().AddCLine(line);
    m->GetCutLine().SetMaxId(5);
    m->AddA3DSpline(SurfaceSpline(5));
    m->AddA3DSpline(SurfaceSpline(9));
    m->m_CenterFaces.push_back(3);
    m->m_CenterFaces.push_back(-1);
    m->m_CenterPoints.push_back(Pnt3(1, 2, 3));
    m->m_Curvatures.push_back(0.25);
    m->m_Curvatures.push_back(-1e-7);
    m->m_CurvatureMin = -1e-7;
    m->m_CurvatureMax = 0.25;
    m->AddLayer();
    m->AddLayer();
    m->m_LayerNames[1] = String("front part");
    m->m_LayerNames[2] = String("100% 层");
    m->SetLayerHide(1);
    m->SetLayerColor(2, 0x123456);
    m->SetCurLayerId(2);
    m->SetDefaultLayer(1);
    m->m_TextureNames.push_back(String("fabric.bmp"));
    m->m_TextureNames.push_back(String());
    m->m_SmctPatterns.push_back(Pattern(1, 0, 0, 4, 2));
    m->m_bHasSmctPatterns = true;
    m->m_SheetWidth = 900;
    m->InitLayout(1.0);
    m->m_LayoutPatterns.push_back(Pattern(2, 1, 1, 5, 3));
    m->m_LayoutPatterns.push_back(Pattern(3, 1, 1, 5, 3));
    m->m_UsedLength = 12.5;
    m->m_UseRatio = 33.25;
    return m;
}

class ChunkModes : public ::testing::TestWithParam<bool> {};

}  // namespace

TEST_P(ChunkModes, DesignRoundTripsByteForByte) {
    const bool text = GetParam();
    auto m = Design();
    const std::string first = Write(*m, text);
    if (text) {
        EXPECT_NE(first.find("EPMS 4\n"), std::string::npos);
    }
    ZModel back;
    bool damaged = true;
    ASSERT_TRUE(Read(back, first, text, 3.0f, &damaged));
    EXPECT_FALSE(damaged);
    EXPECT_TRUE(SameBytes(Write(back, text), first));

    ASSERT_EQ(back.GetUnwrappedMeshSize(), 4);
    ASSERT_EQ(back.GetRefinedMeshSize(), 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(back.GetUnwrappedMesh(i)->IsUnwrapped()) << i;
        EXPECT_EQ(back.GetUnwrappedMesh(i)->m_MeshId, i + 1);
        EXPECT_FALSE(back.GetRefined3DMesh(i)->IsUnwrapped()) << i;
    }
    EXPECT_EQ(back.GetUnwrappedMesh(3)->GetVSize(), 0);
    EXPECT_EQ(back.Get3DMesh().GetFSize(), 6);
    EXPECT_EQ(back.GetCutLine().GetCLineSize(), 1u);
    EXPECT_EQ(back.m_NextFitSplineId, 10);
    ASSERT_EQ(back.m_LayerNames.size(), 3u);
    EXPECT_EQ(back.m_LayerNames[1], "front part");
    EXPECT_EQ(back.m_LayerNames[2], "100% 层");
    EXPECT_FALSE(back.IsLayerShow(1));
    EXPECT_EQ(back.GetLayerColor(2), 0x123456ul);
    EXPECT_EQ(back.GetCurLayerId(), 2);
    EXPECT_EQ(back.GetDefaultLayer(), 1);
    ASSERT_EQ(back.m_TextureNames.size(), 2u);
    EXPECT_EQ(back.m_TextureNames[1], "None");
    EXPECT_EQ(back.m_SmctPatterns.size(), 1u);
    EXPECT_TRUE(back.m_bHasSmctPatterns);
    ASSERT_EQ(back.m_LayoutPatterns.size(), 2u);
    EXPECT_TRUE(back.m_bLayoutInitialized);
    EXPECT_EQ(back.m_SheetFrame[0].y, 900.0);
    EXPECT_EQ(back.m_UseRatio, 33.25);
    EXPECT_EQ(back.m_Curvatures[1], -1e-7);
    EXPECT_EQ(back.m_CenterFaces[1], -1);
    EXPECT_EQ(back.m_CenterFrame[1].y, 1.0);  // one centre point leaves the frame
    EXPECT_TRUE(back.m_XPatterns.empty());
}

TEST_P(ChunkModes, ModelWithOnlyTheWorkSlot) {
    const bool text = GetParam();
    ZModel m;
    const std::string bytes = Write(m, text);
    if (text) {
        EXPECT_NE(bytes.find("EPMS 1\n"), std::string::npos);
    }
    ZModel back;
    ASSERT_TRUE(Read(back, bytes, text));
    EXPECT_EQ(back.GetUnwrappedMeshSize(), 1);
    EXPECT_EQ(back.GetRefinedMeshSize(), 1);
    EXPECT_TRUE(SameBytes(Write(back, text), bytes));
}

// Spline ids: older files number them by position, newer ones keep theirs.
TEST_P(ChunkModes, SplineNumberingByVersion) {
    const bool text = GetParam();
    const std::string bytes = Write(*Design(), text);
    ZModel old;
    ASSERT_TRUE(Read(old, bytes, text, 1.0f));
    EXPECT_EQ(old.GetOneFitSpline(0).GetID(), 0);
    EXPECT_EQ(old.GetOneFitSpline(1).GetID(), 1);
    EXPECT_EQ(old.m_NextFitSplineId, 2);
    ZModel current;
    ASSERT_TRUE(Read(current, bytes, text, 3.0f));
    EXPECT_EQ(current.GetOneFitSpline(0).GetID(), 5);
    EXPECT_EQ(current.GetOneFitSpline(1).GetID(), 9);
    EXPECT_EQ(current.m_NextFitSplineId, 10);
}

TEST_P(ChunkModes, LayerNameLengthLimit) {
    const bool text = GetParam();
    platform::PromptRecorder prompts;
    ZModel m;
    AddPieces(m, {1});
    m.m_LayerNames[0] = String("Q");
    const std::string bytes = Write(m, text);
    const std::size_t at = bytes.find(LayerNameBlock("Q", text), bytes.find("LAYT "));
    ASSERT_NE(at, std::string::npos);
    const auto withName = [&](const std::string& disk) {
        std::string b = bytes;
        return b.replace(at, LayerNameBlock("Q", text).size(), LayerNameBlock(disk, text));
    };
    ZModel back;
    ASSERT_TRUE(Read(back, withName(std::string(2047, 'a')), text));
    EXPECT_EQ(back.m_LayerNames[0].len(), 2047);
    EXPECT_TRUE(prompts.Messages().empty());

    ZModel failed;
    EXPECT_FALSE(Read(failed, withName(std::string(2048, 'a')), text));
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0], "读入层失败！层的数目太多了。");
    EXPECT_EQ(failed.GetUnwrappedMeshSize(), failed.GetRefinedMeshSize());
    EXPECT_GE(failed.GetUnwrappedMeshSize(), 1);
}

// The writer never writes a name the reader refuses: a longer name, or one read from malformed bytes
// (each becomes a replacement character of four bytes on disk), loses its end and the design still
// opens; a Chinese character is not cut in half.
TEST_P(ChunkModes, LayerNamesAreWrittenWithinTheLimit) {
    const bool text = GetParam();
    platform::PromptRecorder prompts;
    ZModel m;
    AddPieces(m, {1});
    m.m_LayerNames[0] = String(std::string(3000, 'a'));
    ZModel back;
    ASSERT_TRUE(Read(back, Write(m, text), text));
    EXPECT_EQ(back.m_LayerNames[0], String(std::string(2047, 'a')));

    std::string chinese = "a";
    for (int i = 0; i < 1100; ++i) chinese += "层";  // two bytes each on disk
    m.m_LayerNames[0] = String(chinese);
    ZModel cut;
    ASSERT_TRUE(Read(cut, Write(m, text), text));
    EXPECT_EQ(cut.m_LayerNames[0], String(chinese.substr(0, 1 + 3 * 1023)));

    m.m_LayerNames[0] = String("Q");
    std::string bytes = Write(m, text);
    const std::size_t at = bytes.find(LayerNameBlock("Q", text), bytes.find("LAYT "));
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, LayerNameBlock("Q", text).size(), LayerNameBlock(std::string(2046, '\xFF'), text));
    ZModel damaged;
    ASSERT_TRUE(Read(damaged, bytes, text));
    const std::string once = Write(damaged, text);
    ZModel again;
    ASSERT_TRUE(Read(again, once, text));
    EXPECT_TRUE(SameBytes(Write(again, text), once));
    EXPECT_TRUE(prompts.Messages().empty());
}

// LAYE names the layers when the names do not match its count; LAYT after it replaces the names and
// takes the show and colour lists to its own count.
TEST_P(ChunkModes, LayerChunksKeepTheLayerListsTogether) {
    const bool text = GetParam();
    ZModel m;
    m.AddLayer();
    m.AddLayer();
    const std::string bytes = Write(m, text);
    const std::size_t layt = bytes.find("LAYT ");
    const std::size_t layd = bytes.find("LAYD ");
    ASSERT_NE(layt, std::string::npos);

    ZModel named;
    ASSERT_TRUE(Read(named, bytes.substr(0, layt) + bytes.substr(layd), text));
    ASSERT_EQ(named.m_LayerNames.size(), 3u);
    EXPECT_EQ(named.m_LayerNames[0], "瞾E0");
    EXPECT_EQ(named.m_LayerNames[2], "瞾E2");

    // A LAYT of four names after a LAYE of three layers.
    ZModel four;
    four.AddLayer();
    four.AddLayer();
    four.AddLayer();
    four.m_LayerNames[3] = String("x");
    const std::string more = Write(four, text);
    const std::string layt4 = more.substr(more.find("LAYT "), more.find("LAYD ") - more.find("LAYT "));
    ZModel mixed;
    ASSERT_TRUE(Read(mixed, bytes.substr(0, layt) + layt4 + bytes.substr(layd), text));
    EXPECT_EQ(mixed.GetLayersCount(), 4);
    EXPECT_EQ(mixed.m_LayerShow.size(), 4u);
    EXPECT_EQ(mixed.m_LayerColors.size(), 4u);
    EXPECT_EQ(mixed.m_LayerNames[3], "x");
    EXPECT_TRUE(mixed.IsLayerShow(3));
    // And it writes out whole.
    ZModel again;
    ASSERT_TRUE(Read(again, Write(mixed, text), text));
    EXPECT_EQ(again.GetLayersCount(), 4);
}

TEST_P(ChunkModes, UnknownTagsAndCentreFrame) {
    const bool text = GetParam();
    ZModel m;
    m.m_CenterPoints.push_back(Pnt3(1, 0, 0));
    m.m_CenterPoints.push_back(Pnt3(0, 2, 0));
    m.m_CenterPoints.push_back(Pnt3(0, 0, 3));
    std::string bytes = Write(m, text);
    bytes.insert(bytes.find("CURV "), "QQQQ1234ZZZZ");
    ZModel back;
    ASSERT_TRUE(Read(back, bytes, text));
    EXPECT_EQ(back.m_CenterFrame[1].y, 2.0);
    EXPECT_EQ(back.m_CenterFrame[2].z, 3.0);
    EXPECT_EQ(back.m_LayerNames[0], "层 0");  // the chunks after the unknown ones were read
}

// The pattern pieces of older files come in "XPTN", laid out as "SMCT" without its flag.
TEST_P(ChunkModes, OlderPatternChunk) {
    const bool text = GetParam();
    ZModel m;
    m.m_SmctPatterns.push_back(Pattern(7, 0, 0, 2, 2));
    m.m_SmctPatterns.push_back(Pattern(8, 0, 0, 3, 3));
    std::string bytes = Write(m, text);
    const std::size_t smct = bytes.find("SMCT "), lout = bytes.find("LOUT ");
    std::string xptn = bytes.substr(smct, lout - smct - 2);  // without the flag and its newline
    xptn.replace(0, 4, "XPTN");
    bytes.insert(bytes.find("TEND "), xptn);
    ZModel back;
    ASSERT_TRUE(Read(back, bytes, text));
    ASSERT_EQ(back.GetPatternCount(), 2);
    EXPECT_EQ(back.GetPattern(1).m_MeshId, 8);
    EXPECT_EQ(back.m_SmctPatterns.size(), 2u);
}

// A piece chunk met twice (a damaged file) replaces the first: the first one's work slot never
// becomes a piece.
TEST_P(ChunkModes, RepeatedPieceChunkReplacesTheFirst) {
    const bool text = GetParam();
    ZModel m;
    AddPieces(m, {1, 2});
    std::string bytes = Write(m, text);
    const std::size_t epms = bytes.find("EPMS "), rems = bytes.find("REMS ");
    bytes.insert(rems, bytes.substr(epms, rems - epms));
    ZModel back;
    ASSERT_TRUE(Read(back, bytes, text));
    ASSERT_EQ(back.GetUnwrappedMeshSize(), 3);
    EXPECT_EQ(back.GetUnwrappedMesh(1)->m_MeshId, 2);
    EXPECT_EQ(back.GetRefinedMeshSize(), 3);
}

// A refined mesh that fails to read (its result is not looked at) is not kept half read, with ids
// naming what it lacks: an empty mesh takes its place, the pieces and refined meshes stay paired, the
// stream is marked damaged and the model copies and writes cleanly.
TEST(ZModelChunks, FailedRefinedMeshLeavesAnEmptyOne) {
    ZModel m;
    AddPieces(m, {1, 2});
    CToyMesh* refined = m.GetRefined3DMesh(0);
    refined->m_SplineVarray.push_back(refined->m_SplineVarray[0]);
    refined->m_SplineVarray.push_back(refined->m_SplineVarray[0]);
    refined->m_SplBoundFlags.resize(3, true);
    std::string bytes = Write(m, true);
    const std::size_t flags = bytes.find("SBFG 3\n1 1 1", bytes.find("REMS "));
    ASSERT_NE(flags, std::string::npos);
    bytes.replace(flags, 13, "SBFG 5\n1 x 1");  // more flags than splines, the second no bool
    ZModel back;
    bool damaged = false;
    ASSERT_TRUE(Read(back, bytes, true, 3.0f, &damaged));
    EXPECT_TRUE(damaged);
    ASSERT_EQ(back.GetRefinedMeshSize(), back.GetUnwrappedMeshSize());
    EXPECT_EQ(back.GetRefined3DMesh(0)->GetVSize(), 0);
    EXPECT_EQ(back.GetUnwrappedMesh(0)->m_MeshId, 1);
    ZModel copy(back);
    const std::string once = Write(copy, true);
    ZModel again;
    ASSERT_TRUE(Read(again, once, true, 3.0f, &damaged));
    EXPECT_FALSE(damaged);
    EXPECT_TRUE(SameBytes(Write(again, true), once));
}

// A piece texture name read from a damaged file may hold a zero byte: in text mode it is written as
// the bytes its length counts, so the section still reads back.
TEST(ZModelChunks, TextureNameWithZeroByteReadsBack) {
    ZModel m;
    AddPieces(m, {1});
    m.GetUnwrappedMesh(0)->SetTexFileName(String("ab\0c.bmp", 8));
    const std::string bytes = Write(m, true);
    ZModel back;
    ASSERT_TRUE(Read(back, bytes, true));
    EXPECT_EQ(back.GetUnwrappedMesh(0)->GetTexFileName().len(), 8);
    EXPECT_EQ(back.GetUnwrappedMeshSize(), 2);
    EXPECT_TRUE(SameBytes(Write(back, true), bytes));
}

// A refined-mesh count that differs from the piece count: the refined meshes become copies.
TEST_P(ChunkModes, RefinedCountMismatchIsMadeUp) {
    const bool text = GetParam();
    ZModel m;
    AddPieces(m, {1, 2});
    m.DelOneRefined3DMesh(0);
    ZModel back;
    ASSERT_TRUE(Read(back, Write(m, text), text));
    ASSERT_EQ(back.GetRefinedMeshSize(), 3);
    EXPECT_EQ(back.GetRefined3DMesh(1)->m_MeshId, 2);
    EXPECT_NE(back.GetRefined3DMesh(1), back.GetUnwrappedMesh(1));
}

// A section cut short before "TEND" keeps what was read and says the stream is damaged.
TEST_P(ChunkModes, MissingEndIsReportedDamaged) {
    const bool text = GetParam();
    const std::string bytes = Write(*Design(), text);
    ZModel back;
    bool damaged = false;
    ASSERT_TRUE(Read(back, bytes.substr(0, bytes.rfind("TEND ")), text, 3.0f, &damaged));
    EXPECT_TRUE(damaged);
    EXPECT_EQ(back.GetUnwrappedMeshSize(), 4);
    EXPECT_EQ(back.m_LayoutPatterns.size(), 2u);

    ZModel empty;
    ASSERT_TRUE(Read(empty, "", text, 3.0f, &damaged));
    EXPECT_TRUE(damaged);
    EXPECT_EQ(empty.GetUnwrappedMeshSize(), 1);
    EXPECT_EQ(empty.GetRefinedMeshSize(), 1);
}

// A piece or pattern that fails to read fails the section; both lists keep their work slot.
TEST_P(ChunkModes, FailedRecordsKeepTheWorkSlots) {
    const bool text = GetParam();
    ZModel m;
    AddPieces(m, {1, 2});
    m.GetUnwrappedMesh(1)->GetF(0).SetVertex(0, 1, 99);  // a face naming a missing vertex
    ZModel back;
    EXPECT_FALSE(Read(back, Write(m, text), text));
    ASSERT_EQ(back.GetUnwrappedMeshSize(), 1);
    ASSERT_EQ(back.GetRefinedMeshSize(), 1);
    EXPECT_EQ(back.GetUnwrappedMesh(0)->GetVSize(), 0);

    // A layout pattern whose line count is damaged.
    std::string bytes = Write(*Design(), text);
    const std::size_t at = bytes.find("BLINE ", bytes.find("LOUT ")) + 6;
    if (text)
        bytes.replace(at, 1, "99999999");
    else
        bytes.replace(at, 4, "\xFF\xFF\xFF\x7F");
    ZModel cut;
    EXPECT_FALSE(Read(cut, bytes, text));
    EXPECT_TRUE(cut.m_LayoutPatterns.empty());
    EXPECT_EQ(cut.GetUnwrappedMeshSize(), 4);
    EXPECT_EQ(cut.GetRefinedMeshSize(), 4);
}

INSTANTIATE_TEST_SUITE_P(Modes, ChunkModes, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Text" : "Binary"; });

// Counts from the file are checked before anything is allocated; the model stays whole.
TEST(ZModelChunks, DamagedCountsRaiseAndKeepTheModelWhole) {
    const std::string bytes = Write(ZModel(), false);
    const std::size_t curv = bytes.find("CURV ");
    for (const char* chunk : {"CURV ", "FSPL ", "LAYE ", "LAYT ", "TDIL ", "SMCT ", "CENV "}) {
        std::string bad = bytes;
        const std::size_t at = bad.find(chunk) + 5;
        for (int k = 0; k < 4; ++k) bad[at + k] = k == 3 ? '\x7F' : '\xFF';  // 0x7FFFFFFF
        ZModel m;
        EXPECT_THROW(Read(m, bad, false), IOException) << chunk;
        EXPECT_EQ(m.GetUnwrappedMeshSize(), 1) << chunk;
        EXPECT_EQ(m.GetRefinedMeshSize(), 1) << chunk;
    }
    std::string negative = bytes;
    for (int k = 0; k < 4; ++k) negative[curv + 5 + k] = '\xFF';  // -1
    ZModel m;
    EXPECT_THROW(Read(m, negative, false), IOException);
}

// The 3D-model form that scenes use: reads back what it wrote.
TEST(ZModelChunks, ModelFormRoundTrip) {
    auto m = Design();
    C3DScene scene;
    CmemStream s;
    ASSERT_TRUE(m->Save(s, scene));
    ZModel back;
    ASSERT_TRUE(back.Load(s, scene));
    EXPECT_FALSE(s.damaged());
    ASSERT_EQ(back.GetUnwrappedMeshSize(), 4);
    ASSERT_EQ(back.GetRefinedMeshSize(), 4);
    ASSERT_EQ(back.m_LayerNames.size(), 3u);
    EXPECT_EQ(back.m_LayerNames[2], "100% 层");
    EXPECT_EQ(back.GetFitsplineVarraySize(), 2);
    EXPECT_EQ(back.m_TextureNames.size(), 2u);
    // Read once, the model writes the same form again (the older piece form keeps less than a piece).
    CmemStream once;
    ASSERT_TRUE(back.Save(once, scene));
    ZModel twice;
    ASSERT_TRUE(twice.Load(once, scene));
    CmemStream again;
    ASSERT_TRUE(twice.Save(again, scene));
    EXPECT_TRUE(SameBytes(Bytes(again), Bytes(once)));
}

// The 3D-model form keeps no piece half read either (its piece results are not looked at): a piece
// whose feature points name faces it lacks becomes an empty piece in its place, and what the model
// then writes reads back and writes the same again.
TEST(ZModelChunks, ModelFormDropsAPieceThatFailsToRead) {
    ZModel m;
    AddPieces(m, {1, 2});
    C3DScene scene;
    CmemStream s;
    ASSERT_TRUE(m.Save(s, scene));
    ZModel good;
    ASSERT_TRUE(good.Load(s, scene));
    ASSERT_GT(good.GetUnwrappedMesh(0)->GetFSize(), 0);
    good.GetUnwrappedMesh(0)->GetF(0).SetVertex(0, 1, 99);  // a face naming a missing vertex
    CmemStream bad;
    ASSERT_TRUE(good.Save(bad, scene));
    ZModel back;
    ASSERT_TRUE(back.Load(bad, scene));
    EXPECT_TRUE(bad.damaged());
    ASSERT_EQ(back.GetUnwrappedMeshSize(), 3);
    ASSERT_EQ(back.GetRefinedMeshSize(), 3);
    EXPECT_EQ(back.GetUnwrappedMesh(0)->GetVSize(), 0);
    EXPECT_EQ(back.GetUnwrappedMesh(1)->GetFSize(), good.GetUnwrappedMesh(1)->GetFSize());
    CmemStream once;
    ASSERT_TRUE(back.Save(once, scene));
    ZModel twice;
    ASSERT_TRUE(twice.Load(once, scene));
    EXPECT_FALSE(once.damaged());
    CmemStream again;
    ASSERT_TRUE(twice.Save(again, scene));
    EXPECT_TRUE(SameBytes(Bytes(again), Bytes(once)));
}

// The 3D-model form on its first read: a piece whose feature points name faces it does not have is
// not kept (an empty one takes its place), and a piece whose arrow record fails keeps what it read
// before the arrows; either way the stream is damaged and the model's own file reads back unchanged.
TEST(ZModelChunks, ModelFormRepairsBadPiecesOnTheFirstRead) {
    struct Case {
        const char* name;
        void (*spoil)(CToyMesh&);
        int keptFaces;  // of the spoiled piece, -1: as written
    } cases[] = {
        {"feature points on missing faces",
         [](CToyMesh& p) {
             p.m_FeaLinePts.faceIds.push_back(p.GetFSize() + 3);
             p.m_FeaLinePts.bary.push_back(Pnt3(1, 0, 0));
         },
         0},
        {"an arrow that fails to read", [](CToyMesh& p) { p.m_Arrows.push_back(CGline()); }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZModel m;
        AddPieces(m, {1, 2});
        c.spoil(*m.GetUnwrappedMesh(0));
        C3DScene scene;
        CmemStream s;
        ASSERT_TRUE(m.Save(s, scene));
        std::string bytes = Bytes(s);
        // An arrow's "DTPE" becomes a tag no arrow knows.
        const std::size_t dtpe = bytes.find("DTPE");
        if (dtpe != std::string::npos) bytes.replace(dtpe, 4, "QQQQ");
        CmemStream in;
        in.write(bytes.data(), unsigned(bytes.size()));
        ZModel back;
        ASSERT_TRUE(back.Load(in, scene));
        EXPECT_TRUE(in.damaged());
        ASSERT_EQ(back.GetUnwrappedMeshSize(), 3);
        const CToyMesh& spoiled = *back.GetUnwrappedMesh(0);
        EXPECT_EQ(spoiled.GetFSize(), c.keptFaces < 0 ? m.GetUnwrappedMesh(0)->GetFSize() : c.keptFaces);
        EXPECT_EQ(spoiled.m_Arrows.size(), 0u);
        CmemStream once;
        ASSERT_TRUE(back.Save(once, scene));
        ZModel twice;
        ASSERT_TRUE(twice.Load(once, scene));
        EXPECT_FALSE(once.damaged());
        CmemStream again;
        ASSERT_TRUE(twice.Save(again, scene));
        EXPECT_TRUE(SameBytes(Bytes(again), Bytes(once)));
    }
}

// The 3D-model form writes its layer names within the readers' limit too: a name read from malformed
// bytes, longer once written, still reads back.
TEST(ZModelChunks, ModelFormLayerNameFromMalformedBytesReadsBack) {
    ZModel m;
    m.m_LayerNames[0] = String("Q");
    C3DScene scene;
    CmemStream s;
    ASSERT_TRUE(m.Save(s, scene));
    std::string bytes = Bytes(s);
    const std::string q = std::string("\x01\0\0\0 Q\n", 7);
    const std::size_t at = bytes.find(q, bytes.find("LAYT"));
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, q.size(), std::string("\xFE\x07\0\0 ", 5) + std::string(2046, '\xFF') + "\n");
    CmemStream damaged;
    damaged.write(bytes.data(), unsigned(bytes.size()));
    ZModel back;
    ASSERT_TRUE(back.Load(damaged, scene));
    CmemStream once;
    ASSERT_TRUE(back.Save(once, scene));
    ZModel again;
    ASSERT_TRUE(again.Load(once, scene));
    const std::string_view kept = again.m_LayerNames[0].view();
    EXPECT_EQ(back.m_LayerNames[0].view().substr(0, kept.size()), kept);
    EXPECT_LE(DiskLength(kept), std::uint32_t(ZModel::kMaxLayerNameLength));
    EXPECT_GT(kept.size(), 0u);
}
