// On a real X server (Xvfb): the sample design in the design window, its pieces on the 2D pane, and a
// line of a piece measured with the line-length tool by a real click. The screenshot shows the line
// drawn over in the measure colour (red) and its length written beside it; with the ears sewn to
// each other, a click on one ear's seam shows it and its partner on the other ear, each in red with
// its own length.
#include "DesignWindow.h"
#include "XvfbScreen.h"

#include "model/ZModel.h"
#include "platform/ui/GLSurface.h"
#include "testsupport/TestHome.h"
#include "ui/view2d/PatView.h"
#include "ui/view2d/tests/PatMeasureFixture.h"
#include "ui/view2d/tests/PatViewFrame.h"

#include <QGuiApplication>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

using namespace frametest;

namespace {

// Strong red, nearly black.
int RedIn(const QImage& shot, const QRect& r) { return CountIn(shot, r, Red); }
int DarkIn(const QImage& shot, const QRect& r) { return CountIn(shot, r, Dark); }

// The piece's line of most segments outside its seam allowance: a cut line's outline, not a straight neck.
int MostSegmentedOutline(const qorb::CToyMesh& piece) {
    int best = -1;
    for (int i = 0; i < piece.GetLineSize(); ++i)
        if (!piece.IsSeamBoundarySpl(i) &&
            (best < 0 || piece.GetLine(i).segments.size() > piece.GetLine(best).segments.size()))
            best = i;
    return best;
}

} // namespace

TEST(XvfbPatMeasureChild, DISABLED_MeasuredLineOfAPieceOnScreen) {
    SampleOnScreen screen;
    ASSERT_TRUE(screen.ok);
    Design& d = screen.d;
    CPatView& v = *d.frame->m_pPatView;
    ASSERT_FALSE(v.GetGL().GetSurface()->IsOffscreen());
    qorb::ZModel* model = d.doc->GetModel();
    ASSERT_NE(model, nullptr);
    for (int i = 0; i + 1 < model->GetUnwrappedMeshSize(); ++i)
        d.doc->State().m_EditPieces.push_back(model->GetUnwrappedMesh(i)->m_MeshId);
    v.showRuler = false;  // its bands would cover lines near the pane's edges
    v.ZoomAll();
    QTest::qWait(300);
    QWidget* pane = v.GetSafeWidget();

    // The middle of a segment of the first piece's cut-line outline of most segments, a third of the way along.
    const qorb::CToyMesh& piece = *model->GetUnwrappedMesh(0);
    ASSERT_FALSE(piece.GetLineArr().empty());
    const qorb::CLineArray2D& line = piece.GetLineArr()[size_t(MostSegmentedOutline(piece))];
    ASSERT_GT(line.segments.size(), 6u);
    auto onScreen = [&](size_t k) {
        const qorb::Pnt4& s = line.segments[k];
        const qorb::Pnt3 w = view2dtest::WindowOf(v, qorb::Pnt3((s.x + s.z) / 2, (s.y + s.w) / 2, 0));
        return QPoint(int(w.x), int(w.y));
    };
    const QPoint click = onScreen(line.segments.size() / 3);
    ASSERT_TRUE(pane->rect().contains(click));

    v.InitMeasureLengthOfLine();
    ASSERT_EQ(v.toolMode, 12);
    v.Render();
    const QImage before = Shot();
    Mouse(pane, QEvent::MouseMove, Qt::NoButton, click, Qt::NoButton);
    Mouse(pane, QEvent::MouseButtonPress, Qt::LeftButton, click, Qt::LeftButton);
    Mouse(pane, QEvent::MouseButtonRelease, Qt::LeftButton, click, Qt::NoButton);
    ASSERT_TRUE(v.measureShown);
    ASSERT_EQ(model->GetSelUnwrappedMeshIdx(), 0);
    const double length = std::atof(v.measureText.GetString());
    EXPECT_GT(length, 0);
    v.Render();
    const QImage shown = Shot();
    if (const char* out = std::getenv("CORVANE_SCREENSHOT")) shown.save(QString::fromUtf8(out));

    // Red along the measured line where it was not before, at several segments round it.
    int redSegments = 0;
    for (size_t k = 0; k < line.segments.size(); k += line.segments.size() / 6) {
        const QPoint at = pane->mapToGlobal(onScreen(k));
        const QRect near(at.x() - 2, at.y() - 2, 5, 5);
        redSegments += RedIn(shown, near) > RedIn(before, near);
    }
    EXPECT_GE(redSegments, 5);
    // The length in the measure text colour (dark) at the middle segment, where nothing dark was before.
    const QPoint label = pane->mapToGlobal(onScreen(line.segments.size() / 2));
    const QRect around(label.x() - 10, label.y() - 30, 70, 45);
    EXPECT_GT(DarkIn(shown, around), DarkIn(before, around) + 30);
}

TEST(XvfbPatMeasureChild, DISABLED_MeasuredSeamWithItsPartnerOnScreen) {
    SampleOnScreen screen;
    ASSERT_TRUE(screen.ok);
    Design& d = screen.d;
    CPatView& v = *d.frame->m_pPatView;
    ASSERT_FALSE(v.GetGL().GetSurface()->IsOffscreen());
    qorb::ZModel* model = d.doc->GetModel();
    ASSERT_NE(model, nullptr);
    ASSERT_GT(model->GetUnwrappedMeshSize(), 8);
    for (int i = 0; i + 1 < model->GetUnwrappedMeshSize(); ++i)
        d.doc->State().m_EditPieces.push_back(model->GetUnwrappedMesh(i)->m_MeshId);
    // The ears' outlines sewn in pairs (4 with 5), as the flattening records a seam.
    view2dtest::SeamFixture sewn(*model);
    v.showRuler = false;
    // The two ears fill the pane.
    qorb::Pnt4 box = model->GetUnwrappedMesh(4)->ComputeBoundingBox2D(true, true);
    const qorb::Pnt4 other = model->GetUnwrappedMesh(5)->ComputeBoundingBox2D(true, true);
    box = qorb::Pnt4(std::min(box.x, other.x), std::min(box.y, other.y), std::max(box.z, other.z), std::max(box.w, other.w));
    const double m = 0.3 * std::max(box.z - box.x, box.w - box.y);
    v.ZoomInRegion(qorb::Pnt3(box.x - m, box.y - m, 0), qorb::Pnt3(box.z + m, box.w + m, 0));
    QTest::qWait(300);
    QWidget* pane = v.GetSafeWidget();
    auto onScreen = [&](const qorb::Pnt3& p) {
        const qorb::Pnt3 w = view2dtest::WindowOf(v, qorb::Pnt3(p.x, p.y, 0));
        return QPoint(int(w.x), int(w.y));
    };
    auto middleOf = [&](int piece, size_t k) {
        const qorb::Pnt4& s = model->GetUnwrappedMesh(piece)->GetLine(0).segments[k];
        return qorb::Pnt3((s.x + s.z) / 2, (s.y + s.w) / 2, 0);
    };
    const size_t segments = model->GetUnwrappedMesh(4)->GetLine(0).segments.size();
    ASSERT_GT(segments, 12u);
    const QPoint click = onScreen(middleOf(4, segments / 4));
    ASSERT_TRUE(pane->rect().contains(click));

    v.InitMeasureLengthOfLine();
    ASSERT_EQ(v.toolMode, 12);
    v.Render();
    const QImage before = Shot();
    Mouse(pane, QEvent::MouseMove, Qt::NoButton, click, Qt::NoButton);
    Mouse(pane, QEvent::MouseButtonPress, Qt::LeftButton, click, Qt::LeftButton);
    Mouse(pane, QEvent::MouseButtonRelease, Qt::LeftButton, click, Qt::NoButton);
    ASSERT_EQ(model->GetSelUnwrappedMeshIdx(), 4);
    ASSERT_EQ(v.lengthRecords.size(), 2u) << "the seam with its partner";
    ASSERT_EQ(v.lengthRecords[1].pieceIndex, 5);
    v.Render();
    const QImage shown = Shot();
    if (const char* out = std::getenv("CORVANE_SCREENSHOT")) shown.save(QString::fromUtf8(out));

    // Red along both ears' outlines where it was not before.
    for (int piece : {4, 5}) {
        const size_t n = model->GetUnwrappedMesh(piece)->GetLine(0).segments.size();
        int redSegments = 0;
        for (size_t k = 0; k < n; k += n / 6) {
            const QPoint at = pane->mapToGlobal(onScreen(middleOf(piece, k)));
            const QRect near(at.x() - 2, at.y() - 2, 5, 5);
            redSegments += RedIn(shown, near) > RedIn(before, near);
        }
        EXPECT_GE(redSegments, 5) << "piece " << piece;
    }
    // Each length in the measure text colour (dark) at its record's place, where nothing dark was.
    for (const _LineLengthInfo& r : v.lengthRecords) {
        const QPoint at = pane->mapToGlobal(onScreen(r.position));
        const QRect around(at.x() - 4, at.y() - 30, 80, 36);
        EXPECT_GT(DarkIn(shown, around), DarkIn(before, around) + 30) << "piece " << r.pieceIndex;
    }
}

TEST(XvfbPatMeasure, MeasuredLineOfAPieceOnScreen) {
    ExpectSampleChildPasses("XvfbPatMeasureChild.DISABLED_MeasuredLine*");
}

TEST(XvfbPatMeasure, MeasuredSeamWithItsPartnerOnScreen) {
    ExpectSampleChildPasses("XvfbPatMeasureChild.DISABLED_MeasuredSeam*");
}
