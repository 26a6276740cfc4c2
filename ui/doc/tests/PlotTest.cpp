// Plot files read by hp2xx, and the plotting program started without a shell.
#include "ui/doc/HpglWriter.h"
#include "ui/doc/PltPlot.h"
#include "ui/doc/PltStrokes.h"

#include "PrintTestSupport.h"
#include "core/pattern/CPattern.h"
#include "platform/Process.h"
#include "platform/Prompt.h"
#include "platform/Settings.h"
#include "testsupport/TestHome.h"

#include <QImage>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Any pixel darker than mid-grey counts as ink, so faint anti-aliasing alone does not pass; the
// scan stops at the first hit.
bool NonBlank(const QImage& img) {
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128) return true;
    return false;
}

// The search resumes one character after each hit, so overlapping matches would count separately;
// the two-letter commands counted here cannot overlap themselves.
int Count(const std::string& s, const std::string& what) {
    int n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

} // namespace

TEST(PlotFile, Hp2xxReadsItAtFortyUnitsPerMillimetre) {
    corvane::testing::ScopedHome home;
    struct Case {
        const char* name;
        bool seam, inRow;
        const char* label;
        double widthMm, heightMm;  // what the plot spans
    } cases[] = {
        {"outline only", false, false, nullptr, 100, 60},
        {"seam allowance around it", true, false, nullptr, 110, 70},
        {"two pieces in a row with labels", true, true, "熊 Bear", 110 + 10 + 110, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pieces sit at unrelated places, partly at negative coordinates, yet the expected
        // extents below count from zero. The test therefore also holds PlotStrokesOf to moving the
        // drawing to the origin and, in a row, to leaving 10 mm between pieces.
        const qorb::CPattern a = printtest::PatternPiece(300, -50, c.seam, c.label), b = printtest::PatternPiece(-80, 20, c.seam, c.label);
        std::vector<const qorb::CPattern*> list{&a};
        if (c.inRow) list.push_back(&b);
        const std::vector<PlotStroke> strokes = PlotStrokesOf(list, c.inRow);
        const std::string plt = (home.path() / "piece.plt").string();
        ASSERT_TRUE(WriteHpglFile(strokes, plt));

        const printtest::Hp2xx h = printtest::RunHp2xx(plt);
        EXPECT_EQ(h.exitCode, 0);
        // Plotter units are a fortieth of a millimetre: the row of two pieces spans 110 + 10 + 110
        // = 230 mm, so maxX must be 9200. The tolerance of 1 is a single unit, 0.025 mm.
        EXPECT_NEAR(h.maxX, 40 * c.widthMm, 1);
        EXPECT_NEAR(h.maxY, 40 * c.heightMm, 1);
        ASSERT_FALSE(h.image.isNull());
        EXPECT_TRUE(NonBlank(h.image));

        const std::string text = HpglText(strokes);
        EXPECT_EQ(text.rfind("IN;\nSP1;\nPU", 0), 0u);
        EXPECT_EQ(text.substr(text.size() - 8), "PU;SP0;\n");
        // The outline is cut (pen 1) unless a seam allowance is cut around it: then it is sewn (pen 2).
        int outlinePen = 0, cutStrokes = 0;
        // Unlike PlotStrokesOf, this call keeps the piece's own coordinates, which is why an
        // outline line can be recognised by its first point (300, -50).
        for (const PlotStroke& s : PatternStrokes(a)) {
            if (s.pts.size() == 3 && s.pts[0].x == 300 && s.pts[0].y == -50) outlinePen = s.pen;
            cutStrokes += s.pen == 1;
        }
        EXPECT_EQ(outlinePen, c.seam ? 2 : 1);
        EXPECT_EQ(cutStrokes, c.seam ? 2 : 3);  // the seam allowance or the two outline lines, and the notch
        if (c.label) {
            // Both texts end with one closing pen-up, which cancels in the difference. What
            // remains is the second piece, whose label strokes must add more than ten pen-ups.
            EXPECT_GT(Count(text, "PU") - Count(HpglText(PlotStrokesOf({&a}, false)), "PU"), 10);
        }
    }
}

// A plot file gets the mode of any export: what the umask gives when new, its own when replaced.
TEST(PlotFile, ModeFollowsTheUmaskAsOtherExports) {
    corvane::testing::ScopedHome home;
    const qorb::CPattern a = printtest::PatternPiece(0, 0, false, nullptr);
    const std::vector<PlotStroke> strokes = PlotStrokesOf({&a}, false);
    // The umask belongs to the whole process, so the old value is kept and put back after the loop
    // for the tests that follow.
    const mode_t old = ::umask(022);
    for (mode_t mask : {mode_t(022), mode_t(002), mode_t(077)}) {
        SCOPED_TRACE(mask);
        ::umask(mask);
        // The mask in the name gives each round a file that does not exist yet, so the first write
        // tests creation and the second replacement.
        const std::string plt = (home.path() / ("new" + std::to_string(mask) + ".plt")).string();
        ASSERT_TRUE(WriteHpglFile(strokes, plt));
        struct stat st{};
        ASSERT_EQ(::stat(plt.c_str(), &st), 0);
        // For example, 0666 under mask 022 gives 0644, under 002 gives 0664 and under 077 gives
        // 0600.
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
        // 0604 differs from what all three masks would give a new file, so a rewrite that reset
        // the mode would show.
        ASSERT_EQ(::chmod(plt.c_str(), 0604), 0);
        ASSERT_TRUE(WriteHpglFile(strokes, plt));
        ASSERT_EQ(::stat(plt.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0604u);
    }
    ::umask(old);
}

TEST(PlotFile, LongStrokesAreSplitAndBadPointsBreakThem) {
    PlotStroke s{1, {}};
    for (int i = 0; i < 600; ++i) s.pts.push_back(PlotPoint{double(i), double(i % 2)});
    // The bad point 300 leaves points 0 to 299 and 301 to 599. Each run spends its first point on
    // a pen-up move, hence 299 and 298 pen-down pairs.
    s.pts[300].x = std::nan("");
    const std::string text = HpglText({s});
    EXPECT_EQ(Count(text, "PU"), 3);  // two strokes and the final pen-up
    EXPECT_EQ(Count(text, "PD"), 4);  // 299 and 298 pen-down pairs, each in two commands
    EXPECT_EQ(text.find("nan"), std::string::npos);
    size_t longest = 0;
    // The step past each newline relies on the text ending with one: without it, next would be
    // npos and next + 1 would wrap to 0, starting the scan again.
    for (size_t at = 0, next; at < text.size(); at = next + 1) {
        next = text.find('\n', at);
        const std::string line = text.substr(at, next - at);
        // A command with n coordinate pairs holds 2n - 1 commas, so (commas + 1) / 2 gives the
        // pairs: three commas mean two points.
        if (line.rfind("PD", 0) == 0) longest = std::max(longest, size_t(Count(line, ",") + 1) / 2);
    }
    EXPECT_LE(longest, 250u);
}

TEST(PlotProgram, WithoutAProgramTheFileIsWrittenAndItsPathShown) {
    corvane::testing::ScopedHome home;
    platform::PromptRecorder prompts;
    const qorb::CPattern a = printtest::PatternPiece(0, 0, true, nullptr);
    PlotRun run;
    // The call succeeds although no program starts; run.written and run.started tell the two
    // outcomes apart.
    ASSERT_TRUE(PlotToProgram(PlotStrokesOf({&a}, true), &run));
    EXPECT_TRUE(run.written);
    EXPECT_FALSE(run.started);
    const fs::path expected = home.path() / "state" / "Quarnet" / "tmp.plt";
    EXPECT_EQ(fs::path(run.file), expected);
    ASSERT_TRUE(fs::exists(expected));
    struct stat st{};
    ASSERT_EQ(::stat(run.file.c_str(), &st), 0);
    // The umask can only be read by setting it, so it is set to 0 for a moment and restored at
    // once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_NE(prompts.Messages()[0].find(run.file), std::string::npos);
    EXPECT_EQ(printtest::RunHp2xx(run.file).exitCode, 0);
    EXPECT_FALSE(platform::RegistryGet(kQuarnetKey, "Path").has_value());  // nothing configured, nothing stored
}

TEST(PlotProgram, TheProgramGetsOneArgumentInItsFolderAndShellCharactersMeanNothing) {
    corvane::testing::ScopedHome home;
    platform::PromptRecorder prompts;
    // If this path ever went through a shell, the semicolon and spaces would split it and the
    // substitutions would create the files pwned and pwned2.
    const fs::path odd = home.path() / "tools; $(touch pwned) `touch pwned2`";
    fs::create_directories(odd);
    const fs::path script = odd / "plot me.sh", report = home.path() / "report.txt";
    {
        std::ofstream s(script);
        // The script reports its working folder, argument count, arguments and the first three
        // bytes of the plot file. Opening "$1" by its bare name works only if the program was
        // started in the file's folder; the report path is absolute for the same reason.
        s << "#!/bin/sh\n{ pwd; echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; head -c 3 \"$1\"; } > '"
          << report.string() << "'\n";
    }
    fs::permissions(script, fs::perms::owner_all);
    platform::RegistrySet(kQuarnetKey, "Program", script.string());

    const qorb::CPattern a = printtest::PatternPiece(0, 0, false, nullptr);
    PlotRun run;
    ASSERT_TRUE(PlotToProgram(PlotStrokesOf({&a}, true), &run));
    ASSERT_TRUE(run.started);
    // The report is complete only once the script has exited, so the wait must come before reading
    // it.
    EXPECT_EQ(platform::WaitProcess(run.pid), 0);
    std::ifstream in(report);
    std::string cwd, argc, arg, head;
    std::getline(in, cwd);
    std::getline(in, argc);
    std::getline(in, arg);
    std::getline(in, head);
    EXPECT_EQ(fs::path(cwd), home.path() / "state" / "Quarnet");
    EXPECT_EQ(argc, "1");
    EXPECT_EQ(arg, "tmp.plt");
    EXPECT_EQ(head, "IN;");
    EXPECT_EQ(platform::RegistryGet(kQuarnetKey, "Path").value_or(""), (home.path() / "state" / "Quarnet").string());
    // A stray touch would write to the current folder of whichever shell ran it, so each likely
    // folder is searched.
    for (const fs::path& dir : {home.path(), odd, fs::current_path(), home.path() / "state" / "Quarnet"}) {
        EXPECT_FALSE(fs::exists(dir / "pwned")) << dir;
        EXPECT_FALSE(fs::exists(dir / "pwned2")) << dir;
    }
    EXPECT_TRUE(prompts.Messages().empty());

    // A program that is not there: the file is still written and the user told.
    platform::RegistrySet(kQuarnetKey, "Program", (odd / "missing").string());
    // Reusing run also checks that started is cleared again after the earlier successful start.
    ASSERT_TRUE(PlotToProgram(PlotStrokesOf({&a}, true), &run));
    EXPECT_TRUE(run.written);
    EXPECT_FALSE(run.started);
    ASSERT_EQ(prompts.Messages().size(), 1u);
}

// The cutter's pen slits a notch from the cut line: with a seam allowance (5 mm around the fixture's
// sew line) each notch starts on the allowance's outline across from its place and runs inward, never
// past the sew line; without one the notch is drawn where it sits.
TEST(PlotFile, NotchesOfPiecesWithAnAllowanceAreCutFromTheCutLine) {
    // With an allowance the slit starts at y = -5 and ends at -5 + length, but no further than the
    // sew line at 0: length 4 ends at -1, while length 8 would reach 3 and stops at 0.
    struct Case {
        const char* name;
        bool seam;
        int shape;
        double length;
        std::vector<std::array<double, 4>> slits;  // x0 y0 x1 y1 of each pen-1 notch stroke
    } cases[] = {
        {"slit within the allowance", true, 1, 4, {{50, -5, 50, -1}}},
        {"slit longer than the allowance", true, 1, 8, {{50, -5, 50, 0}}},
        {"triangle", true, 0, 3, {{50, -5, 50, -2}}},
        {"double slit", true, 2, 3, {{48, -5, 48, -2}, {52, -5, 52, -2}}},
        {"no allowance", false, 1, 4, {{50, 0, 50, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qorb::CPattern p = printtest::PatternPiece(0, 0, c.seam, nullptr);
        qorb::CNotch2D& n = p.m_Notch2D[0];
        n.shape = c.shape;
        n.length = c.length;
        // Shape 1 keeps the fixture's own points. The others need a base 4 mm wide, whose corners
        // at x = 48 and 52 are where the double slit is expected.
        if (c.shape != 1) {  // base on the sew line, apex inside
            n.pts[0] = qorb::Pnt3(50, c.length, 0);
            n.pts[1] = qorb::Pnt3(48, 0, 0);
            n.pts[2] = qorb::Pnt3(52, 0, 0);
        }
        // The notch strokes: pen 1, two points, across the bottom edge.
        std::vector<std::array<double, 4>> got;
        // Only upright strokes with x strictly between 40 and 60 pass, which leaves out the
        // piece's sides and anything else cut with pen 1.
        for (const PlotStroke& s : PatternStrokes(p, 0, 0))
            if (s.pen == 1 && s.pts.size() == 2 && std::abs(s.pts[0].x - s.pts[1].x) < 1e-9 && s.pts[0].x > 40 &&
                s.pts[0].x < 60)
                got.push_back({s.pts[0].x, s.pts[0].y, s.pts[1].x, s.pts[1].y});
        ASSERT_EQ(got.size(), c.slits.size());
        // Ends are compared in order, so a slit drawn from the sew line outwards fails even if it
        // covers the same length.
        for (std::size_t i = 0; i < got.size(); ++i)
            for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[i][k], c.slits[i][k], 1e-9) << i << " " << k;
    }
}

TEST(PlotFile, ATurnedLabelIsPlottedAlongItsBaseLine) {
    qorb::CPattern p = printtest::PatternPiece(0, 0, false, "Bear");
    ASSERT_EQ(p.m_Texts.size(), 1u);
    // The label's strokes, the last ones, from its anchor: along x as made, along y once turned a quarter.
    qorb::CPattern bare = p;
    bare.m_Texts.clear();
    // Everything from this index on belongs to the label, provided text strokes are emitted after
    // the rest.
    const std::size_t others = PatternStrokes(bare).size();
    auto box = [&] {
        // The box starts inside out as min x, min y, max x, max y. With no label strokes it stays
        // that way, and the check that flat[0] is below flat[2] stops the test.
        double b[4] = {1e300, 1e300, -1e300, -1e300};
        const std::vector<PlotStroke> all = PatternStrokes(p);
        for (std::size_t i = others; i < all.size(); ++i)
            for (const PlotPoint& q : all[i].pts)
                b[0] = std::min(b[0], q.x), b[1] = std::min(b[1], q.y), b[2] = std::max(b[2], q.x), b[3] = std::max(b[3], q.y);
        return std::array<double, 4>{b[0], b[1], b[2], b[3]};
    };
    const qorb::Pnt3 at = p.m_Texts[0].GetPos();
    const std::array<double, 4> flat = box();
    ASSERT_LT(flat[0], flat[2]);
    EXPECT_GT(flat[2] - flat[0], 2 * (flat[3] - flat[1])) << "four letters run along x";
    p.m_Texts[0].SetAngle(M_PI / 2);
    const std::array<double, 4> up = box();
    // A quarter turn swaps the box's sides: the old width becomes the height, and the old height
    // the width.
    EXPECT_NEAR(up[3] - up[1], flat[2] - flat[0], 1e-6) << "and along y, as long";
    EXPECT_NEAR(up[2] - up[0], flat[3] - flat[1], 1e-6);
    // This fixes the direction of the turn, since a label turned the other way would have the same
    // box size but hang below its anchor. The factor 0.9 leaves room for strokes that do not begin
    // exactly at the anchor.
    EXPECT_GT(up[3], at.y + (flat[2] - flat[0]) * 0.9) << "up from the anchor";
}
