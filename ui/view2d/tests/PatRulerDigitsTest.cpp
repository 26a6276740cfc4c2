// The ruler's numbers read back: each label above a long tick, cut out of the 2D view's EGL surface,
// is told apart by PIL from every other number of the ruler drawn with the same font file, so the
// digits on screen are the distances of their ticks, in centimetres, millimetres and inches.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <vector>

#include <QCoreApplication>

#include "PatViewFrame.h"
#include "PilText.h"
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
    view2dtest::InkCrop ink;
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
        Label l;
        l.ink = view2dtest::CropInk(f, x0, top, x1, bottom, [&](int x, int y) { return Grey(f.At(x, y)) < 160; });
        if (l.ink.w == 0) continue;
        l.value = int(std::lround((bandInner - ticks[t]) * perPixel / unitsPerLabel));
        out.push_back(l);
    }
    return out;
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
    } rows[] = {{0, 10.0}, {1, 1.0}, {2, 25.4}};
    for (const auto& r : rows) {
        w.doc.unit = r.unit;
        const char* shots[] = {"ruler_digits_cm", "ruler_digits_mm", "ruler_digits_inch"};
        const Frame f = RenderAndRead(v, shots[r.unit]);
        const qorb::Pnt3 a = WindowOf(v, qorb::Pnt3(0, 0, 0)), b = WindowOf(v, qorb::Pnt3(100, 0, 0));
        const double perPixel = 100.0 / (b.x - a.x);
        const std::vector<Label> labels = TopLabels(f, perPixel, r.unitsPerLabel);
        ASSERT_GE(labels.size(), 4u) << r.unit;
        std::set<int> values;
        for (const Label& l : labels) values.insert(l.value);
        // Numbers that are not on this ruler too, so that a wrong factor cannot pass.
        for (const Label& l : labels) values.insert(l.value * 10), values.insert(l.value / 10);
        std::vector<std::string> candidates;
        for (int c : values) candidates.push_back(std::to_string(c));
        std::vector<view2dtest::InkCrop> crops;
        for (const Label& l : labels) crops.push_back(l.ink);
        const std::vector<view2dtest::PilReading> read =
            view2dtest::ReadWithPil(crops, candidates, CTextAgent::m_strFontName.GetString(), w.home.path());
        ASSERT_EQ(read.size(), labels.size()) << "PIL failed";
        for (size_t k = 0; k < labels.size(); ++k) {
            EXPECT_EQ(read[k].best, std::to_string(labels[k].value)) << "unit " << r.unit << " score " << read[k].score;
            EXPECT_GT(read[k].score, 0.85) << "unit " << r.unit << " label " << labels[k].value;
        }
    }
    w.doc.unit = 0;
}
