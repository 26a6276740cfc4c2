// The DXF writer and the two pattern layouts, read back by an outside reader (ezdxf, strict) and,
// for the geometry, shown by LibreCAD.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "testsupport/DxfProbe.h"
#include "testsupport/TestHome.h"
#include "qorb/DxfOut.h"
#include "qorb/DxfOutKeywords.h"
#include "qorb/DxfOutPieces.h"

using namespace qorb;
using corvane::testing::DxfEntity;
using corvane::testing::DxfProbe;

namespace {

std::string WriteFile(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
}

// A polyline of the given points appended to a set.
void AddPoly(CPLines& lines, cvector<Pnt3>& pts, std::initializer_list<Pnt3> ps, int kind, int line) {
    CPLineSeg seg(kind, line);
    for (const Pnt3& p : ps) {
        pts.push_back(p);
        seg.Add(int(pts.size()) - 1);
    }
    lines.Add(seg);
}

// An L-shaped piece (area 100 x 60 - 50 x 30 = 4500) whose outline comes in two polylines, in model
// units at scale m: a sew loop inside, one inner line, a feature line, grain, two notches, a mark
// and a Chinese label.
DxfPieceLines LPiece(double m, double x0 = 0, double y0 = 0) {
    DxfPieceLines pc;
    pc.name = String("Body 1");
    auto P = [&](double x, double y) { return Pnt3((x + x0) * m, (y + y0) * m, 0); };
    AddPoly(pc.bound, pc.boundPts, {P(0, 0), P(100, 0), P(100, 30), P(50, 30)}, 2, 0);
    AddPoly(pc.bound, pc.boundPts, {P(50, 30), P(50, 60), P(0, 60), P(0, 0)}, 2, 1);
    AddPoly(pc.sew, pc.sewPts, {P(5, 5), P(95, 5), P(95, 25), P(45, 25), P(45, 55), P(5, 55), P(5, 5)}, 2, 2);
    // Segments of the sew line the loop did not use, and an inner line of two segments.
    AddPoly(pc.inner, pc.innerPts, {P(5, 5), P(95, 5)}, 2, 2);
    AddPoly(pc.inner, pc.innerPts, {P(20, 10), P(20, 20)}, 2, 3);
    AddPoly(pc.inner, pc.innerPts, {P(20, 20), P(30, 20)}, 2, 3);
    AddPoly(pc.feature, pc.featurePts, {P(10, 40), P(30, 40)}, 0, -1);
    pc.hasGrain = true;
    pc.grain = {P(10, 10), P(10, 50)};
    pc.notches = {{P(100, 15), P(97, 15)}, {P(25, 60), P(25, 57)}};
    pc.marks.push_back(P(40, 45));
    pc.labels.push_back({P(60, 10), 8 * m, 90, String("前片")});
    return pc;
}

// An ear: half an ellipse of w x h (model units) standing on its straight edge, at (x0, y0).
DxfPieceLines EarPiece(const char* name, double w, double h, double x0 = 0, double y0 = 0) {
    DxfPieceLines pc;
    pc.name = String(name);
    pc.quantity = 2;
    CPLineSeg seg(2, 0);
    for (int i = 0; i <= 32; ++i) {
        const double a = M_PI * i / 32;
        pc.boundPts.push_back(Pnt3(x0 + 0.5 * w * (1 + std::cos(a)), y0 + h * std::sin(a), 0));
        seg.Add(int(pc.boundPts.size()) - 1);
    }
    pc.boundPts.push_back(pc.boundPts[0]);
    seg.Add(int(pc.boundPts.size()) - 1);
    pc.bound.Add(seg);
    return pc;
}

// The file with the texts of its blocks left out: the group-code and value pairs of each TEXT entity
// inside the blocks section dropped.
std::string WithoutBlockTexts(const std::string& dxf) {
    std::istringstream in(dxf);
    std::string out, code, value;
    bool inBlocks = false, dropping = false;
    while (std::getline(in, code) && std::getline(in, value)) {
        if (code == "  2" && value == "BLOCKS") inBlocks = true;
        if (code == "  0" && value == "ENDSEC") inBlocks = false;
        if (code == "  0") dropping = inBlocks && value == "TEXT";
        if (!dropping) out += code + "\n" + value + "\n";
    }
    return out;
}

DxfFileInfo Info(double factor, bool inch) {
    DxfFileInfo info;
    info.styleName = String("熊");
    info.sampleSize = String("30 cm");
    info.inch = inch;
    info.factor = factor;
    info.date = "2026-12-17";
    info.time = "08:30:00";
    return info;
}

}  // namespace

TEST(DxfKeywords, TableOfStringsAndGroupCodes) {
    ASSERT_EQ(int(kDxfKeyCount), 38);
    for (int i = 0; i < kDxfKeyCount; ++i) EXPECT_GT(g_DxfKeys[i].len(), 0) << i;
    // The group codes, right-aligned in three characters, in table order.
    const int codes[] = {0, 1, 2, 7, 8, 10, 20, 38, 40, 11, 21, 66, 70, 50, 39};
    for (int i = 0; i < 15; ++i) {
        const String& c = g_DxfKeys[kDxfCode0 + i];
        ASSERT_EQ(c.len(), 3) << i;
        char buf[8];
        std::snprintf(buf, sizeof buf, "%3d", codes[i]);
        EXPECT_EQ(c, buf) << i;
    }
    EXPECT_EQ(DxfKeyword(kDxfNewline), "\n");
    EXPECT_EQ(DxfKeyword(kDxfCreateDate), "Create date:  ");
    EXPECT_EQ(DxfKeyword(kDxfUnitsInch), "UNITS: INCH");
    EXPECT_EQ(std::string(DxfKeyword(kDxfAuthor).c_str()).rfind("AUTHOR: ", 0), 0u);
}

TEST(DxfOutPut, NumbersTextsAndLineEnds) {
    struct { double v; const char* s; } cases[] = {
        {1.23456, "1.2346"}, {-0.00001, "0.0000"}, {-2.5, "-2.5000"}, {12345678.9, "12345678.9000"}, {0, "0.0000"}};
    for (auto& c : cases) EXPECT_EQ(CDxfOutPut::FormatReal(c.v), c.s) << c.v;

    CDxfOutPut out;
    out.BeginSection(kDxfEntities);
    out.Text("15", Pnt3(1, 2, 0), 3, "a\nb\r  0\nEOF", 0);
    out.EndSection();
    out.EndOfFile();
    EXPECT_TRUE(out.IsGood());
    const std::string& d = out.GetData();
    EXPECT_EQ(d.find('\r'), std::string::npos);
    EXPECT_EQ(d.back(), '\n');
    // Group codes and values alternate, one a line: the text stays one value line.
    std::istringstream in(d);
    std::string code, value;
    int groups = 0;
    while (std::getline(in, code) && std::getline(in, value)) {
        ++groups;
        ASSERT_EQ(code.size(), 3u) << code;
        if (code == "  1") {
            EXPECT_EQ(value, "a b   0 EOF");
        }
    }
    EXPECT_EQ(groups, 11);

    out.Point("13", Pnt3(std::nan(""), 0, 0));
    EXPECT_FALSE(out.IsGood());
    EXPECT_EQ(out.GetData().find("nan"), std::string::npos);
}

TEST(DxfPieces, AamaBlocksLayersAndUnitsReadByEzdxf) {
    if (!corvane::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    corvane::testing::ScopedHome home;
    // m = 2.5 model units per mm; metric and inch files of the same two pieces.
    const double m = 2.5;
    struct Case { bool inch; double perMm; } cases[] = {{false, 1.0}, {true, 1 / 25.4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inch ? "inch" : "mm");
        std::vector<DxfPieceLines> pieces = {LPiece(m, 200, -40), LPiece(m)};
        pieces[1].name = String("袖 sleeve");
        CDxfOutPut out;
        int failed = 7;
        ASSERT_TRUE(WriteAamaDxf(out, Info(c.perMm / m, c.inch), pieces, failed));
        EXPECT_EQ(failed, -1);
        const DxfProbe p = corvane::testing::ProbeDxf(WriteFile(home.path() / "a.dxf", out.GetData()));
        ASSERT_TRUE(p.read) << p.log;
        EXPECT_EQ(p.auditErrors, 0) << p.log;
        EXPECT_EQ(p.codepage, "ANSI_936");
        ASSERT_EQ(p.blocks.size(), 2u) << p.log;
        const double f = c.perMm;
        std::vector<std::string> names;
        for (auto& [name, ents] : p.blocks) {
            names.push_back(name);
            for (char ch : name) EXPECT_TRUE(static_cast<unsigned char>(ch) < 0x80) << name;
            const auto outline = p.Of(ents, "POLYLINE", "1");
            ASSERT_EQ(outline.size(), 1u);
            EXPECT_TRUE(outline[0].closed);
            EXPECT_EQ(outline[0].points, 6);
            EXPECT_NEAR(outline[0].area, 4500 * f * f, 4500 * f * f * 1e-4);  // four decimals of an inch
            // The block's base point is the outline box minimum.
            EXPECT_NEAR(outline[0].v[0], 0, 1e-4);
            EXPECT_NEAR(outline[0].v[1], 0, 1e-4);
            const auto sew = p.Of(ents, "POLYLINE", "14");
            ASSERT_EQ(sew.size(), 1u);
            EXPECT_TRUE(sew[0].closed);
            EXPECT_NEAR(sew[0].area, (90 * 50 - 50 * 30) * f * f, 1e-3);
            // The inner line's two segments join; the sew line's segments are not repeated on 8.
            const auto inner = p.Of(ents, "POLYLINE", "8");
            ASSERT_EQ(inner.size(), 2u);
            EXPECT_NEAR(inner[0].length, 20 * f, 1e-4);
            EXPECT_NEAR(inner[1].length, 20 * f, 1e-4);
            const auto grain = p.Of(ents, "LINE", "7");
            ASSERT_EQ(grain.size(), 1u);
            EXPECT_NEAR(std::hypot(grain[0].v[2] - grain[0].v[0], grain[0].v[3] - grain[0].v[1]), 40 * f, 1e-4);
            EXPECT_EQ(p.Of(ents, "LINE", "4").size(), 2u);
            EXPECT_EQ(p.Of(ents, "POINT", "13").size(), 1u);
            const auto label = p.Of(ents, "TEXT", "15");
            ASSERT_EQ(label.size(), 1u);
            EXPECT_EQ(label[0].text, "前片");
            EXPECT_NEAR(label[0].height, 8 * f, 1e-4);
            EXPECT_NEAR(label[0].angle, 90, 1e-9);
        }
        EXPECT_TRUE(p.blocks.count("P1_Body_1") && p.blocks.count("P2___sleeve")) << p.log;
        const auto inserts = p.Of(p.model, "INSERT", "P1_Body_1");
        ASSERT_EQ(inserts.size(), 1u);
        EXPECT_NEAR(inserts[0].v[0], 0, 1e-9);
        const auto second = p.Of(p.model, "INSERT", "P2___sleeve");
        ASSERT_EQ(second.size(), 1u);
        EXPECT_NEAR(second[0].v[0], (100 + 10) * f, 1e-4);
        std::set<std::string> texts;
        for (const DxfEntity& e : p.Of(p.model, "TEXT", "1")) texts.insert(e.text);
        EXPECT_TRUE(texts.count("STYLE NAME: 熊"));
        EXPECT_TRUE(texts.count("SAMPLE SIZE: 30 cm"));
        EXPECT_TRUE(texts.count(c.inch ? "UNITS: INCH" : "UNITS: METRIC"));
        EXPECT_TRUE(texts.count("Create date:  2026-12-17"));
        EXPECT_TRUE(texts.count("Create time:  08:30:00"));
    }
}

TEST(DxfPieces, OutlinesThatDoNotCloseNameThePiece) {
    std::vector<DxfPieceLines> pieces = {LPiece(1), LPiece(1), LPiece(1)};
    // Piece 2: its second polyline starts 1 away from where the first ended.
    pieces[1].boundPts[4].x += 1;
    // Piece 3: the loop does not come back to its start.
    DxfPieceLines open = LPiece(1);
    open.boundPts.back() = Pnt3(0, 10, 0);
    DxfPieceLines few;
    AddPoly(few.bound, few.boundPts, {Pnt3(0, 0, 0), Pnt3(1, 0, 0), Pnt3(0, 0, 0)}, 2, 0);
    DxfPieceLines badIndex = LPiece(1);
    badIndex.bound[0][1] = 99;
    struct { DxfPieceLines last; const char* why; } cases[] = {
        {pieces[1], "gap"}, {open, "open"}, {few, "two points"}, {badIndex, "index"}};
    for (auto& c : cases) {
        std::vector<DxfPieceLines> list = {pieces[0], pieces[2], c.last};
        CDxfOutPut out;
        int failed = -1;
        EXPECT_FALSE(WriteAamaDxf(out, Info(1, false), list, failed)) << c.why;
        EXPECT_EQ(failed, 2) << c.why;
    }
    CDxfOutPut out;
    int failed = 0;
    pieces[0].boundPts[0].y = std::nan("");
    EXPECT_FALSE(WriteAamaDxf(out, Info(1, false), {pieces[0]}, failed));
    EXPECT_EQ(failed, 0);
}

TEST(DxfPieces, BasicPolylinesSideBySideReadByEzdxf) {
    if (!corvane::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    corvane::testing::ScopedHome home;
    std::vector<DxfPieceLines> pieces(2);
    for (int i = 0; i < 2; ++i) {
        DxfPieceLines& pc = pieces[i];
        const double s = 10.0 * (i + 1);  // squares of 10 and 20, one closed outline and one open line
        AddPoly(pc.bound, pc.boundPts, {Pnt3(5, 5, 0), Pnt3(5 + s, 5, 0), Pnt3(5 + s, 5 + s, 0), Pnt3(5, 5 + s, 0),
                                        Pnt3(5, 5, 0)}, 2, 0);
        AddPoly(pc.bound, pc.boundPts, {Pnt3(6, 6, 0), Pnt3(6, 6.001, 0), Pnt3(7, 7, 0)}, 2, 1);
        AddPoly(pc.bound, pc.boundPts, {Pnt3(6, 8, 0), Pnt3(8, 8, 0)}, 0, -1);
    }
    CDxfOutPut out;
    int failed = 0;
    ASSERT_TRUE(WriteBasicDxf(out, Info(2, false), pieces, failed));
    const DxfProbe p = corvane::testing::ProbeDxf(WriteFile(home.path() / "b.dxf", out.GetData()));
    ASSERT_TRUE(p.read) << p.log;
    EXPECT_EQ(p.auditErrors, 0) << p.log;
    EXPECT_TRUE(p.blocks.empty());
    const auto outlines = p.Of(p.model, "POLYLINE", "1");
    ASSERT_EQ(outlines.size(), 4u);
    EXPECT_TRUE(outlines[0].closed);
    EXPECT_EQ(outlines[0].points, 4);
    EXPECT_NEAR(outlines[0].area, 400, 1e-6);
    EXPECT_FALSE(outlines[1].closed);
    EXPECT_EQ(outlines[1].points, 2);  // the point 0.001 from the one before it is dropped
    EXPECT_NEAR(outlines[2].area, 1600, 1e-6);
    // Side by side from x = 0, 10 mm apart.
    EXPECT_NEAR(outlines[0].v[0], 0, 1e-9);
    EXPECT_NEAR(outlines[2].v[0], 20 + 10, 1e-9);
    EXPECT_EQ(p.Of(p.model, "POLYLINE", "8").size(), 2u);
    EXPECT_TRUE(p.Of(p.model, "TEXT", "1").empty());
}

// An outline that comes in pieces (as the conversion gives three or four lines per outline), in any
// order and either way round, is written as one closed polyline, as in the AAMA file.
TEST(DxfPieces, BasicJoinsAnOutlineGivenInPieces) {
    if (!corvane::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    corvane::testing::ScopedHome home;
    std::vector<DxfPieceLines> pieces(1);
    DxfPieceLines& pc = pieces[0];
    AddPoly(pc.bound, pc.boundPts, {Pnt3(0, 0, 0), Pnt3(30, 0, 0)}, 2, 0);
    AddPoly(pc.bound, pc.boundPts, {Pnt3(30, 0, 0), Pnt3(30, 20, 0), Pnt3(10, 20, 0)}, 2, 1);
    AddPoly(pc.bound, pc.boundPts, {Pnt3(10, 20, 0), Pnt3(0, 20, 0), Pnt3(0, 0.01, 0)}, 2, 2);
    // A second outline whose pieces come out of order, one of them turned round: the short join
    // between two sides (as a seam allowance's corner gives) comes last.
    DxfPieceLines& out2 = pieces.emplace_back();
    AddPoly(out2.bound, out2.boundPts, {Pnt3(0, 0, 0), Pnt3(20, 0, 0)}, 2, 0);
    AddPoly(out2.bound, out2.boundPts, {Pnt3(0, 10, 0), Pnt3(20.1, 10, 0)}, 2, 1);
    AddPoly(out2.bound, out2.boundPts, {Pnt3(20.1, 10, 0), Pnt3(20.1, 0.03, 0)}, 2, 2);
    AddPoly(out2.bound, out2.boundPts, {Pnt3(0, 0.04, 0), Pnt3(0, 10, 0)}, 2, 3);
    AddPoly(out2.bound, out2.boundPts, {Pnt3(20, 0, 0), Pnt3(20.1, 0.03, 0)}, 2, 4);
    CDxfOutPut out;
    int failed = 0;
    ASSERT_TRUE(WriteBasicDxf(out, Info(1, false), pieces, failed));
    const DxfProbe p = corvane::testing::ProbeDxf(WriteFile(home.path() / "j.dxf", out.GetData()));
    ASSERT_TRUE(p.read) << p.log;
    EXPECT_EQ(p.auditErrors, 0) << p.log;
    EXPECT_EQ(p.recoverErrors, 0) << p.log;
    const auto outlines = p.Of(p.model, "POLYLINE", "1");
    ASSERT_EQ(outlines.size(), 2u) << p.log;
    EXPECT_TRUE(outlines[0].closed);
    EXPECT_EQ(outlines[0].points, 5);
    EXPECT_NEAR(outlines[0].area, 600, 0.5);
    EXPECT_TRUE(outlines[1].closed);
    EXPECT_EQ(outlines[1].points, 5);
    EXPECT_NEAR(outlines[1].area, 201, 0.5);
}

// A piece's name and quantity stay inside its outline as LibreCAD draws them: on small ears they are
// made smaller (never above 3 mm), on a larger piece they keep 3 mm. The pixels of the texts (the
// drawing less the drawing without them) lie inside the outlines, none in the region around them.
TEST(DxfPieces, PieceTextsStayInsideTheirOutlinesInLibreCadsDrawing) {
    if (std::system("command -v librecad >/dev/null && command -v pdftoppm >/dev/null") != 0)
        GTEST_SKIP() << "librecad or poppler-utils is not installed";
    if (!corvane::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    if (std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0) GTEST_SKIP() << "python3-pil missing";
    corvane::testing::ScopedHome home;
    const double m = 2;  // model units per mm
    // In all 166 mm wide, so that LibreCAD's A4 page holds the whole drawing.
    const std::vector<DxfPieceLines> pieces = {EarPiece("ear-left", 24 * m, 18 * m), EarPiece("Ear R 2", 16 * m, 30 * m),
                                               EarPiece("tab", 36 * m, 8 * m), EarPiece("Body", 60 * m, 45 * m)};
    CDxfOutPut out;
    int failed = 0;
    ASSERT_TRUE(WriteAamaDxf(out, Info(1 / m, false), pieces, failed));
    const std::filesystem::path dir = home.path();
    WriteFile(dir / "full.dxf", out.GetData());
    WriteFile(dir / "bare.dxf", WithoutBlockTexts(out.GetData()));

    const DxfProbe p = corvane::testing::ProbeDxf((dir / "full.dxf").string());
    ASSERT_TRUE(p.read) << p.log;
    for (const auto& [name, ents] : p.blocks) {
        SCOPED_TRACE(name);
        const auto texts = p.Of(ents, "TEXT", "1");
        ASSERT_EQ(texts.size(), 2u);
        for (const DxfEntity& t : texts) {
            EXPECT_LE(t.height, 3.0 + 1e-9);
            EXPECT_GT(t.height, 0.5);
            if (name == "P4_Body") {
                EXPECT_NEAR(t.height, 3.0, 1e-9);
            }
        }
    }

    const std::string run = "cd '" + dir.string() + "' && for f in full bare; do QT_QPA_PLATFORM=offscreen HOME='" +
                            dir.string() + "' timeout 120 librecad dxf2pdf -a -o $f.pdf $f.dxf >>log.txt 2>&1 && "
                            "pdftoppm -r 200 -png -singlefile $f.pdf $f >>log.txt 2>&1 || exit 1; done";
    ASSERT_EQ(std::system(run.c_str()), 0) << run;
    const std::string script =
        "import sys\n"
        "from PIL import Image, ImageDraw, ImageFilter\n"
        "full = Image.open(sys.argv[1]).convert('L')\n"
        "bare = Image.open(sys.argv[2]).convert('L')\n"
        "assert full.size == bare.size\n"
        "# The region around the outlines: what a fill from the page's corner reaches in the bare drawing.\n"
        "around = bare.point(lambda v: 0 if v < 200 else 255)\n"
        "ImageDraw.floodfill(around, (0, 0), 128)\n"
        "near = bare.filter(ImageFilter.MinFilter(5))\n"
        "f, a, n = full.load(), around.load(), near.load()\n"
        "text = outside = 0\n"
        "for y in range(full.size[1]):\n"
        "    for x in range(full.size[0]):\n"
        "        if f[x, y] < 128 and n[x, y] >= 200:\n"
        "            text += 1\n"
        "            outside += a[x, y] == 128\n"
        "print(text, outside)\n";
    std::ofstream(dir / "texts.py") << script;
    const std::string count = "/usr/bin/python3 '" + (dir / "texts.py").string() + "' '" + (dir / "full.png").string() +
                              "' '" + (dir / "bare.png").string() + "' > '" + (dir / "n.txt").string() + "' 2>&1";
    ASSERT_EQ(std::system(count.c_str()), 0) << count;
    int text = 0, outside = -1;
    std::ifstream(dir / "n.txt") >> text >> outside;
    EXPECT_GT(text, 500);
    EXPECT_EQ(outside, 0);
}

TEST(DxfPieces, LibreCadDrawsTheFile) {
    if (std::system("command -v librecad >/dev/null && command -v pdftoppm >/dev/null") != 0)
        GTEST_SKIP() << "librecad or poppler-utils is not installed";
    if (std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0) GTEST_SKIP() << "python3-pil missing";
    corvane::testing::ScopedHome home;
    CDxfOutPut out;
    int failed = 0;
    ASSERT_TRUE(WriteAamaDxf(out, Info(1, false), {LPiece(1), LPiece(1)}, failed));
    const std::filesystem::path dir = home.path();
    WriteFile(dir / "l.dxf", out.GetData());
    const std::string run = "cd '" + dir.string() + "' && QT_QPA_PLATFORM=offscreen HOME='" + dir.string() +
                            "' timeout 120 librecad dxf2pdf -a -o l.pdf l.dxf >log.txt 2>&1 && "
                            "pdftoppm -r 40 -png -singlefile l.pdf l >>log.txt 2>&1";
    ASSERT_EQ(std::system(run.c_str()), 0) << run;
    // Dark pixels of the drawing on the white page.
    const std::string count = "/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1])"
                              ".convert('L'); print(sum(1 for v in im.getdata() if v < 128))\" '" +
                              (dir / "l.png").string() + "' > '" + (dir / "n.txt").string() + "'";
    ASSERT_EQ(std::system(count.c_str()), 0);
    int dark = 0;
    std::ifstream(dir / "n.txt") >> dark;
    EXPECT_GT(dark, 100);
}
