// The DXF export of a design: pieces made in the test go through the design model's conversion and
// the writer, and an outside reader (ezdxf, strict readfile and audit) checks the files: blocks and
// inserts, cut outlines by area, sew, grain and notch lines on their layers, units and scale, a
// Chinese label through the code page, the refusal of a piece with a gap, BASIC's selection.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "core/geometry/tests/Shapely.h"
#include "core/piece/CToyMesh.h"
#include "model/ZModel.h"
#include "platform/Prompt.h"
#include "sys/SysManager.h"
#include "testsupport/DxfProbe.h"
#include "testsupport/TestHome.h"
#include "ui/doc/CSaveDXF.h"
#include "ui/doc/CWyDoc.h"

using namespace qorb;
using corvane::testing::DxfEntity;
using corvane::testing::DxfProbe;

namespace {

// One outline line through the points, with its spline from the ends, of the given generation mode.
void AddLine(CToyMesh& m, std::vector<Pnt3> pts, int mode = 0) {
    CLineArray2D l;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) l.segments.push_back(Pnt4(pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y));
    m.m_LineArr.push_back(l);
    CSpline s;
    s.AddCtrlPt(pts.front());
    s.AddCtrlPt(pts.back());
    s.SetSplineGenerateMd(mode);
    m.m_SplineVarray.push_back(s);
}

// The sides of a square [a, b]² as four lines.
void Square(CToyMesh& m, double a, double b, int mode) {
    AddLine(m, {Pnt3(a, a, 0), Pnt3(b, a, 0)}, mode);
    AddLine(m, {Pnt3(b, a, 0), Pnt3(b, b, 0)}, mode);
    AddLine(m, {Pnt3(b, b, 0), Pnt3(a, b, 0)}, mode);
    AddLine(m, {Pnt3(a, b, 0), Pnt3(a, a, 0)}, mode);
}

// Piece "前片" (model units at scale m): sew line the square [0, 100m]², seam allowance 10m around
// it (cut area 120² m²), a grain line of 80m, two notches, a mark and a Chinese label.
CToyMesh* Front(double m) {
    auto* p = new CToyMesh;
    p->m_PatternName = "前片";
    p->m_CutCount = 2;
    Square(*p, -10 * m, 110 * m, 2);
    Square(*p, 0, 100 * m, 0);
    C3DLine g;
    g.cpt[0] = Pnt3(50 * m, 10 * m, 0);
    g.cpt[1] = Pnt3(50 * m, 90 * m, 0);
    p->m_GLines2D.push_back(g);
    for (double x : {30.0, 70.0}) {
        CNotch2D n;
        n.shape = 0;
        n.lineIndex = 4;
        n.pts[0] = Pnt3(x * m, 5 * m, 0);
        n.pts[1] = Pnt3((x - 2) * m, 0, 0);
        n.pts[2] = Pnt3((x + 2) * m, 0, 0);
        p->m_Notch2D.push_back(n);
    }
    CMarkPoint mark;
    mark.basePt2D = Pnt3(20 * m, 20 * m, 0);
    p->m_MarkPts.push_back(mark);
    LOGFONTA font{};
    font.lfHeight = -32;
    font.lfEscapement = 900;
    p->m_Texts.push_back(C2DText(CString("前片 ×2"), Pnt3(40 * m, 40 * m, 0), font, 0, 0, 0, 1, 0));
    return p;
}

// Piece "Back": a right triangle of legs 60m and 40m, no seam allowance (cut area 1200 m²), one face
// flattened onto it and a notch on the 3D piece at (30m, 0) whose mark runs 7m inward.
CToyMesh* Back(double m) {
    auto* p = new CToyMesh;
    p->m_PatternName = "Back";
    AddLine(*p, {Pnt3(0, 0, 0), Pnt3(60 * m, 0, 0), Pnt3(0, 40 * m, 0), Pnt3(0, 0, 0)});
    for (const Pnt3& c : {Pnt3(0, 0, 0), Pnt3(60 * m, 0, 0), Pnt3(0, 40 * m, 0)}) {
        ZVert v;
        v.Co3d() = c;
        v.Co2d() = c;
        p->SetV(v);
    }
    ZFace f;
    f.SetVertex(0, 1, 2);
    p->SetF(f);
    // Weights of (x, y) in the face: x = 60m b, y = 40m c.
    auto bary = [](double x, double y) { return Pnt3(1 - x / 60 - y / 40, x / 60, y / 40); };
    CNotch3D n;
    const Pnt3 at[3] = {bary(30, 0), bary(28, 10), bary(32, 10)};
    for (int i = 0; i < 3; ++i) {
        n.faces[i] = 0;
        n.bary[i] = at[i];
    }
    p->m_Notch3D.push_back(n);
    return p;
}

// A design of the given pieces (the work slot stays last).
std::unique_ptr<ZModel> Design(std::initializer_list<CToyMesh*> pieces) {
    auto model = std::make_unique<ZModel>();
    for (CToyMesh* p : pieces) model->InsertOneUnwrappedMesh(model->GetUnwrappedMeshSize() - 1, p);
    return model;
}

// A private folder for the files of a test that runs the system manager. The manager keeps the
// per-user folders it found first, so these tests leave CORVANE_HOME as the test program got it.
struct Folder {
    std::filesystem::path dir;
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvane-dxf-XXXXXX").string();
        if (mkdtemp(pattern.data())) dir = pattern;
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path path() const { return dir; }
};

std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

// The closed cut outline of the first block.
const DxfEntity& FirstCutOutline(const DxfProbe& p) {
    static DxfEntity none;
    const auto it = p.blocks.find("P1___");
    if (it == p.blocks.end()) return none;
    for (const DxfEntity& e : it->second)
        if (e.type == "POLYLINE" && e.layer == "1") return e;
    return none;
}

TEST(CSaveDXF, AamaFileOfADesignReadByEzdxf) {
    if (!corvane::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    corvane::testing::ScopedHome home;
    platform::PromptRecorder prompts;
    // Display unit cm and mm both write millimetres; inch writes inches. m = 2.5 is divided out.
    struct Case { int unit; double m; double perMm; const char* units; } cases[] = {
        {0, 2.5, 1.0, "UNITS: METRIC"}, {1, 1.0, 1.0, "UNITS: METRIC"}, {2, 2.5, 1 / 25.4, "UNITS: INCH"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        auto model = Design({Front(c.m), Back(c.m)});
        CSaveDXF dxf;
        dxf.m_Unit = c.unit;
        dxf.m_MeshScale = c.m;
        dxf.m_StyleName = String("小熊");
        const std::string path = (home.path() / "bear.dxf").string();
        ASSERT_TRUE(dxf.Save(*model, path));
        const DxfProbe p = corvane::testing::ProbeDxf(path);
        ASSERT_TRUE(p.read) << p.log;
        EXPECT_EQ(p.auditErrors, 0) << p.log;
        EXPECT_EQ(p.recoverErrors, 0) << p.log;
        EXPECT_EQ(p.codepage, "ANSI_936");
        ASSERT_EQ(p.blocks.size(), 2u) << p.log;  // N - 1 with the work slot
        const double f = c.perMm;
        const double areas[] = {120.0 * 120.0 * f * f, 1200.0 * f * f};
        int k = 0;
        for (const char* name : {"P1___", "P2_Back"}) {
            ASSERT_TRUE(p.blocks.count(name)) << p.log;
            const std::vector<DxfEntity>& ents = p.blocks.at(name);
            EXPECT_EQ(p.Of(p.model, "INSERT", name).size(), 1u);
            const auto cut = p.Of(ents, "POLYLINE", "1");
            ASSERT_EQ(cut.size(), 1u);
            EXPECT_TRUE(cut[0].closed);
            EXPECT_NEAR(cut[0].area, areas[k], areas[k] * 1e-3);
            ++k;
        }
        const auto notch = p.Of(p.blocks.at("P2_Back"), "LINE", "4");
        ASSERT_EQ(notch.size(), 1u);
        EXPECT_NEAR(notch[0].v[0], 30 * f, 1e-3);  // from the outline point
        EXPECT_NEAR(notch[0].v[1], 0, 1e-3);
        EXPECT_NEAR(notch[0].v[3], 7 * f, 1e-3);  // inward along the notch axis
        const std::vector<DxfEntity>& front = p.blocks.at("P1___");
        const auto sew = p.Of(front, "POLYLINE", "14");
        ASSERT_EQ(sew.size(), 1u);
        EXPECT_NEAR(sew[0].area, 100.0 * 100.0 * f * f, 100.0 * 100.0 * f * f * 1e-3);
        EXPECT_TRUE(p.Of(front, "POLYLINE", "8").empty());  // the sew line is not repeated as inner lines
        const auto grain = p.Of(front, "LINE", "7");
        ASSERT_EQ(grain.size(), 1u);
        EXPECT_NEAR(std::hypot(grain[0].v[2] - grain[0].v[0], grain[0].v[3] - grain[0].v[1]), 80 * f, 1e-3);
        // The front has a 10 mm allowance: its notches are slits from the cut line, at the points
        // across from their places on the sew line, 5 mm deep (the notch's own depth, within the allowance).
        const auto frontNotches = p.Of(front, "LINE", "4");
        ASSERT_EQ(frontNotches.size(), 2u);
        for (const DxfEntity& nl : frontNotches) {
            EXPECT_LT(corvane::testing::DistanceToRing(FirstCutOutline(p), nl.v[0], nl.v[1]), 0.01);
            EXPECT_NEAR(nl.v[1], 0, 1e-3);                      // the cut line's bottom, in block coordinates
            EXPECT_NEAR(nl.v[3] - nl.v[1], 5 * f, 1e-3);         // inward
            EXPECT_NEAR(nl.v[2], nl.v[0], 1e-6);
        }
        // Each piece's name and quantity.
        std::set<std::string> frontTexts, backTexts;
        for (const DxfEntity& e : p.Of(front, "TEXT", "1")) frontTexts.insert(e.text);
        for (const DxfEntity& e : p.Of(p.blocks.at("P2_Back"), "TEXT", "1")) backTexts.insert(e.text);
        EXPECT_TRUE(frontTexts.count("Piece Name: 前片")) << p.log;
        EXPECT_TRUE(frontTexts.count("Quantity: 2"));
        EXPECT_TRUE(backTexts.count("Piece Name: Back"));
        EXPECT_TRUE(backTexts.count("Quantity: 1"));
        EXPECT_EQ(p.Of(front, "POINT", "13").size(), 1u);
        const auto label = p.Of(front, "TEXT", "15");
        ASSERT_EQ(label.size(), 1u);
        EXPECT_EQ(label[0].text, "前片 ×2");
        EXPECT_NEAR(label[0].height, 32 * 45.0 / 32.0 / c.m * f, 1e-3);
        EXPECT_NEAR(label[0].angle, 90, 1e-6);
        std::set<std::string> texts;
        for (const DxfEntity& e : p.Of(p.model, "TEXT", "1")) texts.insert(e.text);
        EXPECT_TRUE(texts.count(c.units));
        EXPECT_TRUE(texts.count("STYLE NAME: 小熊"));
    }
    EXPECT_TRUE(prompts.Messages().empty());
}

TEST(CSaveDXF, PieceWithAGapIsRefusedByName) {
    corvane::testing::ScopedHome home;
    platform::PromptRecorder prompts;
    CToyMesh* gap = Back(1);
    gap->m_PatternName = "Sleeve";
    gap->m_LineArr[0].segments[1].x += 1;  // the hypotenuse starts 1 from where the base ended
    auto model = Design({Front(1), gap, Back(1)});
    const std::filesystem::path path = home.path() / "old.dxf";
    std::ofstream(path) << "kept";
    CSaveDXF dxf;
    EXPECT_FALSE(dxf.Save(*model, path.string()));
    EXPECT_EQ(Slurp(path), "kept");
    ASSERT_FALSE(prompts.Messages().empty());
    EXPECT_NE(prompts.Messages().back().find("“Sleeve”"), std::string::npos) << prompts.Messages().back();
    // The pieces' lines are as they were: the next export of a mended piece works.
    gap->m_LineArr[0].segments[1].x -= 1;
    EXPECT_TRUE(dxf.Save(*model, path.string()));
    EXPECT_NE(Slurp(path), "kept");
}

TEST(CSaveDXF, BasicWritesOnlyTheSelectedVisiblePieces) {
    if (!corvane::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    corvane::testing::ScopedHome home;
    auto model = Design({Front(1), Back(1), Back(2)});
    model->m_SelMeshIdxArr.push_back(2);
    model->m_SelMeshIdxArr.push_back(0);
    CSaveDXF dxf;
    dxf.m_Flavour = "DXF-BASIC";
    const std::string path = (home.path() / "basic.dxf").string();
    ASSERT_TRUE(dxf.Save(*model, path));
    const DxfProbe p = corvane::testing::ProbeDxf(path);
    ASSERT_TRUE(p.read) << p.log;
    EXPECT_EQ(p.auditErrors, 0) << p.log;
    EXPECT_EQ(p.recoverErrors, 0) << p.log;
    EXPECT_TRUE(p.blocks.empty());
    // Each piece's outline is one closed polyline, as in the AAMA file: the large triangle, then the
    // front's cut square.
    const auto outlines = p.Of(p.model, "POLYLINE", "1");
    ASSERT_EQ(outlines.size(), 2u) << p.log;
    const double areas[] = {4800, 120 * 120};
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(outlines[i].closed);
        EXPECT_NEAR(outlines[i].area, areas[i], areas[i] * 1e-3);
    }
    // Nothing selected: nothing to write, and no file.
    model->m_SelMeshIdxArr.clear();
    EXPECT_FALSE(dxf.Save(*model, (home.path() / "none.dxf").string()));
    EXPECT_FALSE(std::filesystem::exists(home.path() / "none.dxf"));
}

TEST(CWyDocDxf, ExportCommandWritesTheChosenDxfInMillimetres) {
    if (!corvane::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    Folder home;
    platform::PromptRecorder prompts;
    CWyDoc doc;
    doc.State().AdoptModel(Design({Front(2.5), Back(2.5)}));
    doc.State().SetMeshScale(2.5);
    doc.unit = 0;  // centimetres on screen; the file still holds millimetres
    doc.m_DxfFlavour = "DXF-BASIC";  // the command always exports AAMA

    CCmdUI ui;
    doc.OnUpdateFileExport(&ui);
    EXPECT_EQ(ui.m_enabled, std::optional<bool>(false));  // no piece selected
    doc.GetModel()->m_SelMeshIdxArr.push_back(0);
    doc.OnUpdateFileExport(&ui);
    EXPECT_EQ(ui.m_enabled, std::optional<bool>(true));

    const std::string path = (home.path() / "Export.DXF").string();
    prompts.AnswerFiles({path, (home.path() / "x.txt").string()});
    EXPECT_TRUE(platform::ExecuteCommand(&doc, 32878));  // routed through the document's command map
    const auto dialogs = prompts.EventsOf(platform::PromptRecorder::Event::FileDialog);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].file.title, "输出");
    EXPECT_EQ(dialogs[0].file.filter, "Dxf Files (*.dxf)|*.dxf|HPGL Files (*.plt)|*.plt||");
    EXPECT_TRUE(dialogs[0].file.flags & OFN_OVERWRITEPROMPT);
    EXPECT_FALSE(dialogs[0].file.open);
    EXPECT_TRUE(prompts.Messages().empty());
    const DxfProbe p = corvane::testing::ProbeDxf(path);
    ASSERT_TRUE(p.read) << p.log;
    ASSERT_EQ(p.blocks.size(), 2u);
    const auto cut = p.Of(p.blocks.at("P2_Back"), "POLYLINE", "1");
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_NEAR(cut[0].area, 1200, 1.2);
    std::set<std::string> texts;
    for (const DxfEntity& e : p.Of(p.model, "TEXT", "1")) texts.insert(e.text);
    EXPECT_TRUE(texts.count("UNITS: METRIC"));

    doc.OnFileExport();  // neither DXF nor HPGL
    EXPECT_EQ(prompts.Messages(), std::vector<std::string>{"保存数据失败!"});

    // With no piece selected, BASIC and the plot file say why nothing was written.
    doc.GetModel()->m_SelMeshIdxArr.clear();
    prompts.Clear();
    doc.m_DxfFlavour = "DXF-BASIC";
    EXPECT_FALSE(doc.SaveDxf(CString((home.path() / "none.dxf").string())));
    EXPECT_FALSE(doc.SavePlt(CString((home.path() / "none.plt").string())));
    EXPECT_EQ(prompts.Messages(), (std::vector<std::string>{"没有选中的纸样！", "没有选中的纸样！"}));
    EXPECT_FALSE(std::filesystem::exists(home.path() / "none.dxf"));
    EXPECT_FALSE(std::filesystem::exists(home.path() / "none.plt"));
    // The export command shows that reason alone.
    prompts.Clear();
    prompts.AnswerFiles({(home.path() / "none.plt").string()});
    doc.OnFileExport();
    EXPECT_EQ(prompts.Messages(), std::vector<std::string>{"没有选中的纸样！"});
}

namespace {

// GEOS's area of the largest polygon that the piece's cut lines (its seam-allowance lines, else all
// of its lines) close, in model units.
double CutAreaByGeos(const CToyMesh& piece) {
    std::ostringstream in;
    in.precision(17);
    const bool seam = piece.HasSeamBoundary();
    for (int i = 0; i < piece.GetLineSize(); ++i) {
        if (seam && !piece.IsSeamBoundarySpl(i)) continue;
        for (const Pnt4& g : piece.GetLine(i).segments) in << g.x << ' ' << g.y << ' ' << g.z << ' ' << g.w << '\n';
    }
    const char* script =
        "import sys\n"
        "from shapely.geometry import LineString\n"
        "from shapely.ops import polygonize, unary_union\n"
        "segs = [[float(t) for t in l.split()] for l in open(sys.argv[1]) if l.strip()]\n"
        "lines = unary_union([LineString([(a, b), (c, d)]) for a, b, c, d in segs if (a, b) != (c, d)])\n"
        "open(sys.argv[2], 'w').write('%r' % max([p.area for p in polygonize(lines)] or [0.0]))\n";
    std::string out;
    if (!geomtest::RunShapely(script, in.str(), out)) return -1;
    return std::stod(out);
}

}  // namespace

TEST(CWyDocDxf, BearSampleExportsInBothDialects) {
    if (!corvane::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    Folder home;
    platform::PromptRecorder prompts;
    CSysManager* sys = CSysManager::GetInstance();
    CWyDoc doc;
    ASSERT_TRUE(sys->LoadScene(CString(std::string(CORVANE_SOURCE_DIR) + "/samples/bear.wy")));
    sys->ClearCurFile();
    ZModel* model = doc.GetModel();
    ASSERT_NE(model, nullptr);
    const int n = model->GetUnwrappedMeshSize() - 1;
    ASSERT_GT(n, 1);
    const double m = doc.GetMeshScale();

    const std::string aama = (home.path() / "bear-aama.dxf").string();
    ASSERT_TRUE(doc.SaveDxf(CString(aama))) << (prompts.Messages().empty() ? "" : prompts.Messages().back());
    const DxfProbe p = corvane::testing::ProbeDxf(aama);
    ASSERT_TRUE(p.read) << p.log;
    EXPECT_EQ(p.auditErrors, 0) << p.log;
    EXPECT_EQ(p.recoverErrors, 0) << p.log;
    // The file's style and sample size are the toy's name and size of the design information.
    ASSERT_FALSE(sys->toyName.IsEmpty());
    std::set<std::string> fileTexts;
    for (const DxfEntity& e : p.Of(p.model, "TEXT", "1")) fileTexts.insert(e.text);
    EXPECT_TRUE(fileTexts.count("STYLE NAME: " + sys->toyName.str())) << p.log;
    EXPECT_TRUE(fileTexts.count("SAMPLE SIZE: " + sys->toySize.str())) << p.log;
    ASSERT_EQ(int(p.blocks.size()), n);
    for (int i = 0; i < n; ++i) {
        const CToyMesh& piece = *model->GetUnwrappedMesh(i);
        const std::string name = DxfBlockName(i + 1, CSaveDXF::PieceName(*model->GetUnwrappedMesh(i)));
        SCOPED_TRACE(name);
        ASSERT_TRUE(p.blocks.count(name));
        const std::vector<DxfEntity>& ents = p.blocks.at(name);
        EXPECT_EQ(p.Of(p.model, "INSERT", name).size(), 1u);
        const auto cut = p.Of(ents, "POLYLINE", "1");
        ASSERT_EQ(cut.size(), 1u);
        EXPECT_TRUE(cut[0].closed);
        const double area = CutAreaByGeos(piece) / (m * m);
        ASSERT_GT(area, 0);
        EXPECT_NEAR(cut[0].area, area, area * 1e-3);
        EXPECT_EQ(p.Of(ents, "POLYLINE", "14").size(), piece.HasSeamBoundary() ? 1u : 0u);
        const auto grain = p.Of(ents, "LINE", "7");
        ASSERT_EQ(grain.size(), 1u);
        const Pnt3 shaft = piece.m_Arrows[0].seg2D[1] - piece.m_Arrows[0].seg2D[0];
        EXPECT_NEAR(std::hypot(grain[0].v[2] - grain[0].v[0], grain[0].v[3] - grain[0].v[1]),
                    std::hypot(shaft.x, shaft.y) / m, 1e-3);
        DxfPieceLines marks;
        CSaveDXF::GetPieceAnnotations(*model->GetUnwrappedMesh(i), marks);
        // Notches start on the cut line (the seam allowance's outline where there is one).
        const auto notches = p.Of(ents, "LINE", "4");
        EXPECT_EQ(notches.size(), marks.notches.size());
        for (const DxfEntity& nl : notches) EXPECT_LT(corvane::testing::DistanceToRing(cut[0], nl.v[0], nl.v[1]), 0.01);
        std::set<std::string> pieceTexts;
        for (const DxfEntity& e : p.Of(ents, "TEXT", "1")) pieceTexts.insert(e.text);
        const std::string pieceName = CSaveDXF::PieceName(*model->GetUnwrappedMesh(i)).c_str();
        EXPECT_FALSE(pieceName.empty());
        EXPECT_TRUE(pieceTexts.count("Piece Name: " + pieceName));
        EXPECT_TRUE(pieceTexts.count("Quantity: " + std::to_string(piece.m_CutCount)));
        EXPECT_EQ(p.Of(ents, "TEXT", "15").size(), piece.m_Texts.size());
    }

    // BASIC: the selected pieces only.
    model->m_SelMeshIdxArr.clear();
    model->m_SelMeshIdxArr.push_back(0);
    model->m_SelMeshIdxArr.push_back(n - 1);
    doc.m_DxfFlavour = "DXF-BASIC";
    const std::string basic = (home.path() / "bear-basic.dxf").string();
    ASSERT_TRUE(doc.SaveDxf(CString(basic)));
    const DxfProbe b = corvane::testing::ProbeDxf(basic);
    ASSERT_TRUE(b.read) << b.log;
    EXPECT_EQ(b.auditErrors, 0) << b.log;
    EXPECT_EQ(b.recoverErrors, 0) << b.log;
    EXPECT_TRUE(b.blocks.empty());
    // One closed outline per selected piece, of the piece's cut area.
    const auto outlines = b.Of(b.model, "POLYLINE", "1");
    ASSERT_EQ(outlines.size(), 2u) << b.log;
    int k = 0;
    for (int i : {0, n - 1}) {
        EXPECT_TRUE(outlines[k].closed);
        const double area = CutAreaByGeos(*model->GetUnwrappedMesh(i)) / (m * m);
        EXPECT_NEAR(outlines[k++].area, area, area * 1e-3);
    }
    EXPECT_TRUE(prompts.Messages().empty());
}
