// The 2D view's measured values in the user's unit and their texts, the reset of a measurement and of
// the clipboard. The conversions are checked on the sample design and on a copy saved with the mesh
// scale 2, against the plain facts: the mesh scale is model units per millimetre, 10 mm make a
// centimetre and 25.4 mm an inch.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "PatViewWindow.h"
#include "TestValues.h"
#include "model/ZModel.h"
#include "ui/view2d/PatMeasureUnits.h"

using view2dtest::PatViewWindow;
using view2dtest::SetUnit;

namespace {

// Checks unit conversion, number texts and the view's two resets from the inside: the tests write
// the document's and the view's members directly, without mouse events, call one method and read
// the state back. Each fixture test makes its own PatViewWindow and opens the sample in it, so
// nothing carries over between tests. SetUp skips the fixture tests where the sample is absent;
// the format test needs no design and still runs there.
struct PatMeasure : ::testing::Test {
    void SetUp() override {
        if (!std::filesystem::exists(view2dtest::SamplePath())) GTEST_SKIP() << "no sample design";
    }
};

TEST_F(PatMeasure, LengthsAreasAndRulerInEachUnitAtMeshScalesOneAndTwo) {
    PatViewWindow w;
    ASSERT_TRUE(w.Open());
    ASSERT_EQ(w.doc.GetMeshScale(), 1.0);
    // A copy of the sample saved with the scale 2 and read again.
    const std::string copy = (w.home.path() / "scaled.wy").string();
    // The scale is set before the save so that the file carries it. The loop then reloads the
    // sample first, which must bring the scale back to 1.
    w.doc.State().SetMeshScale(2.0);
    ASSERT_TRUE(w.sys->SaveDesignScene(CString(copy), true));
    for (double scale : {1.0, 2.0}) {
        ASSERT_TRUE(w.sys->LoadScene(CString(scale == 1.0 ? view2dtest::SamplePath() : copy)));
        ASSERT_EQ(w.doc.GetMeshScale(), scale);
        const double model = 123.456;
        // At scale 2 the 123.456 units are 61.728 mm, so the lengths expected below are 6.1728 cm,
        // 61.728 mm and about 2.4302 inches.
        const double mm = model / scale;
        const struct {
            int unit;
            double perMm;
        } units[] = {{0, 0.1}, {1, 1.0}, {2, 1.0 / 25.4}};
        for (const auto& u : units) {
            SetUnit(w.doc, u.unit);
            const CPatMeasureUnits units(w.doc);
            EXPECT_NEAR(units.Length(model), mm * u.perMm, 1e-9) << u.unit << " at " << scale;
            // Scale and unit both enter squared: at scale 2, 15241.38 square units are 3810.35
            // square millimetres, or 38.10 square centimetres.
            EXPECT_NEAR(units.Area(model * model), mm * mm * u.perMm * u.perMm, 1e-7) << u.unit << " at " << scale;
            // The ruler takes the unit scale, whose inch is the float 25.4.
            EXPECT_NEAR(units.Ruler(model), mm * u.perMm, 1e-6) << u.unit << " at " << scale;
        }
    }
    EXPECT_NEAR(CPatMeasureUnits::Degrees(3.141592653589793 / 2), 90.0, 1e-12);
}

TEST(PatMeasureFormats, EachPrecisionWithItsTrailingBlankAndNoneOutside) {
    const struct {
        int precision;
        double value;
        // The second number in paren and pair is a fixed 1.0. The pair text ends in a blank like
        // the single one, the parenthesised text does not, and a value that rounds to zero keeps
        // its minus sign.
        const char *one, *paren, *pair;
    } rows[] = {
        {1, 12.345, "12.3 ", "12.3 (1.0)", "12.3/1.0 "},
        {2, 12.345, "12.35 ", "12.35 (1.00)", "12.35/1.00 "},
        {3, 12.3456, "12.346 ", "12.346 (1.000)", "12.346/1.000 "},
        {4, 0.00005, "0.0001 ", "0.0001 (1.0000)", "0.0001/1.0000 "},
        {2, -0.004, "-0.00 ", "-0.00 (1.00)", "-0.00/1.00 "},
        {0, 12.345, "", "", ""},
        {5, 12.345, "", "", ""},
        {-1, 12.345, "", "", ""},
    };
    for (const auto& r : rows) {
        // With these arguments Length multiplies by 0.1, but the format calls write the number as
        // given: 12.345 becomes "12.35 ", not "1.23 ". A caller has to convert before formatting.
        const CPatMeasureUnits u(0.1, 1.0, 1.0, 10.0, r.precision);
        EXPECT_EQ(std::string(u.Format(r.value).GetString()), r.one) << r.precision;
        EXPECT_EQ(std::string(u.FormatWithParen(r.value, 1.0).GetString()), r.paren) << r.precision;
        EXPECT_EQ(std::string(u.FormatPair(r.value, 1.0).GetString()), r.pair) << r.precision;
        // The value itself is computed whatever the precision.
        EXPECT_NEAR(u.Length(r.value), r.value * 0.1, 1e-12);
    }
}

TEST_F(PatMeasure, TheDocumentsPrecisionChoosesTheText) {
    PatViewWindow w;
    ASSERT_TRUE(w.Open());
    w.doc.precision = 3;
    EXPECT_EQ(std::string(CPatMeasureUnits(w.doc).Format(1.0).GetString()), "1.000 ");
    w.doc.precision = 5;
    EXPECT_TRUE(CPatMeasureUnits(w.doc).Format(1.0).IsEmpty());
}

TEST_F(PatMeasure, FreezeClearsAMeasurementAndTheRulerStartsAgain) {
    PatViewWindow w;
    CPatView& v = *w.view;
    EXPECT_FALSE(v.IsEnableMeasure());  // no design
    ASSERT_TRUE(w.Open());
    EXPECT_TRUE(v.IsEnableMeasure());
    // Every member checked after the reset is first given a non-default value, so that one the
    // reset leaves out shows up below.
    v.measureShown = true;
    for (int i = 0; i < 3; ++i) v.measurePointSet[i] = v.measure.pointValid[i] = true;
    v.measure.linePointSet[0] = v.measure.linePointSet[1] = true;
    v.rulerState = 2;
    v.measure.segments.push_back(qorb::Pnt4(0, 0, 1, 1));
    v.measureText = "12.00 ";
    v.lengthRecords.push_back(_LineLengthInfo());
    v.splineLengthLabels.push_back(_LineLengthInfo());
    v.sel2DInfo.lineIndices.push_back(1);
    v.sel2DInfo.pieceIndices.push_back(0);
    v.Freeze2DMeasurement();
    EXPECT_FALSE(v.measureShown);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(v.measurePointSet[i] || v.measure.pointValid[i]) << i;
    EXPECT_FALSE(v.measure.linePointSet[0] || v.measure.linePointSet[1]);
    EXPECT_EQ(v.rulerState, 0);
    EXPECT_TRUE(v.measure.segments.empty());
    EXPECT_TRUE(v.measureText.IsEmpty());
    EXPECT_TRUE(v.lengthRecords.empty() && v.splineLengthLabels.empty());
    EXPECT_TRUE(v.sel2DInfo.lineIndices.empty() && v.sel2DInfo.pieceIndices.empty());
    // The ruler's prompt starts from its first point again.
    v.toolMode = 30;
    // The prompt asks for a left click on the ruler's first measuring point or a right click to
    // end. It is compared whole, so a change of wording or punctuation fails here.
    EXPECT_EQ(std::string(v.GetStatusPrompt().GetString()), "左击确定量尺的第一个的测量点，或者右击结束操作。");

    // The reset above emptied the ruler, so it is filled again: HideRulerDialog has to clear it
    // without help from Freeze2DMeasurement.
    v.rulerState = 1;
    v.measure.rulerComplete = true;
    v.measure.linePointSet[0] = v.measure.linePointSet[1] = true;
    v.HideRulerDialog();
    EXPECT_EQ(v.rulerState, 0);
    EXPECT_FALSE(v.measure.rulerComplete || v.measure.linePointSet[0] || v.measure.linePointSet[1]);
}

TEST_F(PatMeasure, AnEmptyDesignHasNothingToMeasure) {
    PatViewWindow w;
    ASSERT_TRUE(w.Open());
    w.doc.State().NewModel();
    // A new model still holds one entry, so a list size above zero does not mean there is a piece
    // to measure; the pieces number one less than the size.
    ASSERT_EQ(w.Model()->GetUnwrappedMeshSize(), 1) << "only the work slot";
    EXPECT_FALSE(w.view->IsEnableMeasure());
}

TEST_F(PatMeasure, ClipboardResetLeavesNothingToPaste) {
    PatViewWindow w;
    ASSERT_TRUE(w.Open());
    CPatView& v = *w.view;
    // An empty clipboard stays empty.
    v.Freeze2DCopyAndPaste();
    EXPECT_TRUE(v.copiedPieces.empty() && v.cutPieces.empty() && v.pastePreview.empty());
    EXPECT_FALSE(v.IsCanPaste());
    const qorb::CToyMesh& piece = *w.Model()->GetUnwrappedMesh(0);
    // With a piece that has no faces, the zero counts after the reset would prove nothing.
    ASSERT_GT(piece.GetFSize(), 0);
    v.copiedPieces.push_back(piece);
    v.cutPieces.push_back(piece);
    v.pastePreview.push_back(piece);
    v.clipboardMesh = piece;
    v.clipboardFilled = true;
    v.pastePending = v.pasteContinue = true;
    v.toolMode = 26;
    // Pasting must be possible here, or the refusal after the reset would show no effect of it.
    ASSERT_TRUE(v.IsCanPaste());
    v.Freeze2DCopyAndPaste();
    EXPECT_TRUE(v.copiedPieces.empty() && v.cutPieces.empty() && v.pastePreview.empty());
    // A cleared std::vector is empty but may keep its memory; zero capacity asks that the copied
    // meshes' storage be given up too.
    EXPECT_EQ(v.copiedPieces.capacity(), 0u);
    EXPECT_EQ(v.clipboardMesh.GetFSize(), 0);
    EXPECT_EQ(v.clipboardMesh.GetVSize(), 0);
    EXPECT_FALSE(v.pastePending || v.pasteContinue);
    EXPECT_FALSE(v.IsCanPaste());
    // The text means "ready": the idle prompt is back although the tool mode was 26 before the
    // reset.
    EXPECT_EQ(std::string(v.GetStatusPrompt().GetString()), "准备");
}

} // namespace
