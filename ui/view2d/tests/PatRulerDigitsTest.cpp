// The ruler's numbers read back: each label above a long tick, cut out of the 2D view's EGL surface,
// is told apart by PIL from every other number of the ruler drawn with the same font file, so the
// digits on screen are the distances of their ticks, in centimetres and in millimetres.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <vector>

#include <QCoreApplication>

#include "PatViewFrame.h"
#include "PatViewWindow.h"
#include "render/TextAgent.h"
#include "testsupport/PythonRun.h"

using view2dtest::Frame;
using view2dtest::PatViewWindow;
using view2dtest::RenderAndRead;
using view2dtest::WindowOf;

namespace {

int Grey(std::uint32_t c) { return int((c >> 16) & 0xFF); }

struct Label {
    int value = 0;
    int w = 0, h = 0;
    std::string bits;  // row by row, '1' for ink
};

// The labels of the top band: each between its long tick and the next one to the right.
std::vector<Label> TopLabels(const Frame& f, double perPixel, double unitsPerLabel) {
    const double u = f.h / 400.0;
    const int bandBottom = int(std::lround(18 * u)), bandInner = f.w - int(std::lround(24 * u));
    const int probeY = bandBottom - int(std::lround(7 * u));
    std::vector<int> ticks;
    for (int x = 0; x < bandInner + 2; ++x)
        if (Grey(f.At(x, probeY)) < 150 && (ticks.empty() || x - ticks.back() > 1)) ticks.push_back(x);
    std::vector<Label> out;
    // Down to the labels' baseline, above the right band's own first label.
    const int top = 0, bottom = int(std::lround(10 * u));
    for (size_t t = 0; t < ticks.size(); ++t) {
        const int x0 = ticks[t] + 2, x1 = t + 1 < ticks.size() ? ticks[t + 1] - 2 : f.w - 3;
        int bx0 = f.w, bx1 = -1, by0 = f.h, by1 = -1;
        for (int y = top; y <= bottom; ++y)
            for (int x = x0; x <= x1; ++x)
                if (Grey(f.At(x, y)) < 160) bx0 = std::min(bx0, x), bx1 = std::max(bx1, x), by0 = std::min(by0, y), by1 = std::max(by1, y);
        if (bx1 < 0) continue;
        Label l;
        l.value = int(std::lround((bandInner - ticks[t]) * perPixel / unitsPerLabel));
        l.w = bx1 - bx0 + 1;
        l.h = by1 - by0 + 1;
        for (int y = by0; y <= by1; ++y)
            for (int x = bx0; x <= bx1; ++x) l.bits += Grey(f.At(x, y)) < 160 ? '1' : '0';
        out.push_back(l);
    }
    return out;
}

// For each label, the number among `candidates` whose PIL rendering, scaled to the label's height,
// overlaps its ink best; "value best score" per line.
std::string ClassifyWithPil(const std::vector<Label>& labels, const std::set<int>& candidates,
                            const std::string& fontFile, const std::filesystem::path& dir) {
    std::ostringstream s;
    s << "from PIL import Image, ImageDraw, ImageFilter, ImageFont\n"
         "font = ImageFont.truetype(" << '"' << fontFile << '"' << ", 160)\n"
         "def ink(text):\n"
         "    im = Image.new('L', (200 * len(text) + 40, 260), 0)\n"
         "    ImageDraw.Draw(im).text((20, 20), text, fill=255, font=font)\n"
         "    return im.crop(im.getbbox())\n"
         "cands = [" ;
    for (int c : candidates) s << c << ",";
    s << "]\nshapes = {c: ink(str(c)) for c in cands}\n"
         "def pixels(im):\n"
         "    return list(im.getdata())\n"
         "# Ink of each within a pixel of the other's, the smaller share: strokes three pixels wide\n"
         "# would lose most of their overlap to a one-pixel shift.\n"
         "def score(mask, w, h, c):\n"
         "    g = shapes[c]\n"
         "    gw = max(1, round(g.width * h / g.height))\n"
         "    g = g.resize((gw, h), Image.LANCZOS).point(lambda p: 255 if p >= 128 else 0)\n"
         "    W = max(w, gw)\n"
         "    a = Image.new('L', (W, h), 0)\n"
         "    a.putdata([255 if x < w and mask[y * w + x] == '1' else 0 for y in range(h) for x in range(W)])\n"
         "    b = Image.new('L', (W, h), 0)\n"
         "    b.paste(g, (0, 0))\n"
         "    A, B = pixels(a), pixels(b)\n"
         "    DA, DB = pixels(a.filter(ImageFilter.MaxFilter(3))), pixels(b.filter(ImageFilter.MaxFilter(3)))\n"
         "    na, nb = sum(1 for p in A if p), sum(1 for p in B if p)\n"
         "    if not na or not nb:\n"
         "        return 0\n"
         "    return min(sum(1 for p, q in zip(A, DB) if p and q) / na, sum(1 for p, q in zip(B, DA) if p and q) / nb)\n"
         "labels = [\n";
    for (const Label& l : labels) s << "(" << l.value << "," << l.w << "," << l.h << ",'" << l.bits << "'),\n";
    s << "]\nfor v, w, h, m in labels:\n"
         "    best = max(cands, key=lambda c: score(m, w, h, c))\n"
         "    print(v, best, round(score(m, w, h, best), 3))\n";
    const auto out = corvane::testing::RunPython(s.str(), (dir / "ruler_digits.py").string());
    return out ? *out : std::string();
}

}  // namespace

TEST(PatRulerDigits, EachLabelReadsAsTheDistanceOfItsTick) {
    if (!corvane::testing::HavePythonModule("PIL")) GTEST_SKIP() << "no PIL";
    PatViewWindow w;
    if (!std::filesystem::exists(view2dtest::SamplePath())) GTEST_SKIP() << "no sample design";
    ASSERT_TRUE(w.Open());
    CPatView& v = *w.view;
    // A tall window, so that the digits are some twenty pixels high.
    w.Widget()->resize(1200, 1200);
    QCoreApplication::processEvents();
    v.ZoomAll();
    v.showRuler = true;
    const struct {
        int unit;
        double unitsPerLabel;  // model units per number on the ruler
    } rows[] = {{0, 10.0}, {1, 1.0}};
    for (const auto& r : rows) {
        w.doc.unit = r.unit;
        const Frame f = RenderAndRead(v, r.unit == 0 ? "ruler_digits_cm" : "ruler_digits_mm");
        const qorb::Pnt3 a = WindowOf(v, qorb::Pnt3(0, 0, 0)), b = WindowOf(v, qorb::Pnt3(100, 0, 0));
        const double perPixel = 100.0 / (b.x - a.x);
        const std::vector<Label> labels = TopLabels(f, perPixel, r.unitsPerLabel);
        ASSERT_GE(labels.size(), 4u) << r.unit;
        std::set<int> candidates;
        for (const Label& l : labels) candidates.insert(l.value);
        // Numbers that are not on this ruler too, so that a wrong factor cannot pass.
        for (const Label& l : labels) candidates.insert(l.value * 10), candidates.insert(l.value / 10);
        const std::string out =
            ClassifyWithPil(labels, candidates, CTextAgent::m_strFontName.GetString(), w.home.path());
        ASSERT_FALSE(out.empty()) << "PIL failed";
        std::istringstream in(out);
        int value = 0, best = 0, read = 0;
        double score = 0;
        while (in >> value >> best >> score) {
            EXPECT_EQ(best, value) << "unit " << r.unit << " score " << score;
            EXPECT_GT(score, 0.85) << "unit " << r.unit << " label " << value;
            ++read;
        }
        EXPECT_EQ(read, int(labels.size())) << out;
    }
    w.doc.unit = 0;
}
