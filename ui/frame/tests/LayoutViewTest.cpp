// The layout view in a design window: its ruler and fit arithmetic, picking with real mouse events,
// the navigation drags, and its frames read back from the offscreen surface.
#include "DesignWindow.h"

#include "platform/ui/GLSurface.h"
#include "platform/ui/IdleFrame.h"
#include "sys/InitialFileInfo.h"
#include "testsupport/TestHome.h"
#include "ui/doc/CurrentDoc.h"
#include "ui/frame/SplitFrames.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

using namespace frametest;

namespace {

// A layout view of its own over a document, in a top-level window of a chosen size.
struct LoneView {
    CWyDoc doc;
    CWnd top;
    CLayoutView view;
    LoneView(int w, int h) {
        CSysManager::GetInstance()->hostCheck = CSysManager::kHostCheckValue;
        top.Create(nullptr, "layout", 0, CRect(0, 0, w, h), nullptr, 0);
        view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, w, h), &top, AFX_IDW_PANE_FIRST);
        view.SetDocument(&doc);
        view.SetDocInterface(&doc);
        view.SendMessage(WM_INITIALUPDATE);
        top.ShowWindow(SW_SHOW);
    }
    ~LoneView() { view.DestroyWindow(); }
    void Size(int w, int h) {
        top.MoveWindow(0, 0, w, h);
        view.MoveWindow(0, 0, w, h);
    }
    qorb::ZModel* Model(const std::vector<qorb::CPattern>& patterns) { return ModelOf(doc, patterns); }
};

// The window pixel of a model point, with the scene node at identity.
QPoint Pixel(CLayoutView& v, double x, double y) {
    const int w = v.GetGL().Width(), h = v.GetGL().Height();
    const double k = w / (2 * v.GetViewSize());
    return QPoint(int(std::lround(w / 2.0 + x * k)), int(std::lround(h / 2.0 - y * k)));
}

// The view shows a change: the frame it asks for, drawn as the idle loop draws it.
void Shown(CLayoutView& v) {
    v.Render();
    platform::ui::DrawPendingFrames();
}

QImage Frame(CLayoutView& v) {
    v.Render();
    platform::ui::IGLSurface* s = v.GetGL().GetSurface();
    std::vector<std::uint8_t> px = s->ReadPixels();
    QImage img(px.data(), s->Width(), s->Height(), s->Width() * 4, QImage::Format_RGBA8888);
    return img.copy();
}

QColor At(const QImage& img, int x, int y) { return QColor(img.pixel(x, y)); }

// Outlines are smoothed: a line pixel is darker than the grid's greys (0.78 at the darkest).
bool Inked(const QColor& c) { return std::max({c.red(), c.green(), c.blue()}) < 170; }

} // namespace

TEST(LayoutView, RulerLabelIntervalByVisibleWidth) {
    const std::pair<double, int> table[] = {{1000, 10},  {1000.1, 20}, {2000, 20},   {4999, 50},
                                            {5000, 100}, {10000, 100}, {19999, 200}, {20000, 500}};
    for (auto [W, N] : table) EXPECT_EQ(CLayoutView::RulerLabelInterval(W), N) << W;
}

TEST(LayoutView, ZoomAllFitsThePiecesAndIgnoresFarPoints) {
    LoneView d(300, 400);
    CLayoutView& v = d.view;
    ASSERT_TRUE(v.GetGL().Initialized());
    // No pieces: nothing changes.
    v.SetViewSize(123);
    v.ZoomAll();
    EXPECT_EQ(v.GetViewSize(), 123);
    qorb::ZModel* model = d.Model({Square(1, 100, 50, 20)});
    v.ZoomAll();  // a window higher than wide
    EXPECT_NEAR(v.GetViewSize(), std::sqrt(800.0) / 2 * 1.0, 1e-4);
    // The box centre comes to the middle: the piece's centre lies under the window centre.
    const qorb::MatX4& m = v.GetNavigationNode().GetGlobalMatrix();
    EXPECT_NEAR(m.m[12], -100, 1e-9);
    EXPECT_NEAR(m.m[13], -50, 1e-9);
    d.Size(400, 200);  // twice as wide as high
    v.ZoomAll();
    EXPECT_NEAR(v.GetViewSize(), 21.0, 1e-4);
    model->GetPattern(0) = Square(1, 0, 0, 2);
    v.ZoomAll();
    EXPECT_EQ(v.GetViewSize(), 5.0);
    // Points beyond a million are left out of the box.
    qorb::CPattern far = Square(2, 0, 0, 2);
    far.m_SplineVarray[0].AddCtrlPt(qorb::Pnt3(3e6, 0, 0));
    far.m_SplineVarray[0].AddCtrlPt(qorb::Pnt3(0, -2e6, 0));
    model->GetPattern(0) = far;
    v.ZoomAll();
    EXPECT_EQ(v.GetViewSize(), 5.0);
    // Only far points: no box, and the view keeps what it had.
    qorb::CPattern onlyFar;
    onlyFar.m_SplineVarray.push_back(qorb::CSpline());
    onlyFar.m_SplineVarray[0].AddCtrlPt(qorb::Pnt3(2e6, 2e6, 0));
    model->GetPattern(0) = onlyFar;
    v.SetViewSize(77);
    v.ZoomAll();
    EXPECT_EQ(v.GetViewSize(), 77);
    EXPECT_TRUE(std::isfinite(v.GetNavigationNode().GetGlobalMatrix().m[12]));
}

TEST(LayoutView, ZoomDragAndMoveAllDrag) {
    LoneView d(400, 300);
    CLayoutView& v = d.view;
    qorb::ZModel* model = d.Model({Square(1, 0, 0, 20), Square(2, 40, 0, 20)});
    struct Case {
        int dx, dy;
        double expected;
    } cases[] = {{-100, 0, 150}, {100, 0, 5.0}, {0, -30, 80}, {10, -40, 90}};
    for (const Case& c : cases) {
        v.ZoomByDrag(200, 150);  // the drag's last point
        v.SetViewSize(50);
        v.ZoomByDrag(200 + c.dx, 150 + c.dy);
        EXPECT_EQ(v.GetViewSize(), c.expected) << c.dx << "," << c.dy;
    }
    // The move tool drags every piece by what the pointer moved, in model units.
    v.SetViewSize(200);  // 400 pixels for 400 units: one unit a pixel
    v.Render();
    v.m_nNavigationMode = 2;
    v.m_bDragging = false;
    v.MoveAllByDrag(100, 100);
    v.MoveAllByDrag(130, 110);
    EXPECT_TRUE(v.m_bDragging);
    model->GetPattern(0).m_bBoxValid = false;
    model->GetPattern(0).CalBox();
    EXPECT_NEAR(model->GetPattern(0).m_Box[0], -10 + 30, 1e-6);
    EXPECT_NEAR(model->GetPattern(0).m_Box[1], -10 - 10, 1e-6);
    model->GetPattern(1).m_bBoxValid = false;
    model->GetPattern(1).CalBox();
    EXPECT_NEAR(model->GetPattern(1).m_Box[0], 30 + 30, 1e-6);
}

TEST(LayoutView, ClicksSelectPiecesAndTheirModelPieces) {
    MainWindow mw;
    Design d(mw);
    ASSERT_TRUE(d.ok);
    CLayoutView& v = *d.layout();
    // Pieces 1 and 2 overlap around (0, 0); piece 3 lies apart.
    qorb::ZModel* model = d.Model({Square(1, 0, 0, 20), Square(2, 5, 0, 20), Square(3, 60, 0, 10)});
    v.SetViewSize(100);
    v.GetNavigationNode().SetIdentity();
    v.Render();
    QWidget* w = v.GetSafeWidget();
    auto click = [&](QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::mouseClick(w, Qt::LeftButton, mods, p);
    };
    // Beside them: left of all three, within the view however low the layout pane is.
    const QPoint overlap = Pixel(v, 1.5, 0), beside = Pixel(v, -60, 0), third = Pixel(v, 60, 0);
    click(overlap);
    EXPECT_TRUE(model->GetPattern(0).m_bSelected);
    EXPECT_TRUE(model->GetPattern(1).m_bSelected);
    EXPECT_FALSE(model->GetPattern(2).m_bSelected);
    // The model's selection names both pieces.
    EXPECT_EQ(model->GetSelUnwrappedMeshIdxArr().size(), 2u);
    EXPECT_EQ(model->GetSelUnwrappedMeshIdx(), 1);
    // The view that was clicked is the active pane, marked in its splitters.
    EXPECT_TRUE(v.IsActive());
    EXPECT_FALSE(d.frame->ModelGLView()->IsActive());
    EXPECT_EQ(d.frame->GetTriSplitterWnd()->GetActivePane(), 1);
    EXPECT_FALSE(d.frame->GetTriSplitterWnd()->GetPane(0).highlighted);
    EXPECT_TRUE(d.frame->GetNestedSplitterWnd()->GetPane(1).highlighted);
    // Beside every piece: all cleared; with Shift nothing changes.
    click(beside);
    EXPECT_EQ(model->GetPickedPatternCount(), 0);
    EXPECT_TRUE(model->GetSelUnwrappedMeshIdxArr().empty());
    EXPECT_EQ(model->GetSelUnwrappedMeshIdx(), -1);
    click(third);
    QTest::keyPress(w, Qt::Key_Shift);
    click(beside, Qt::ShiftModifier);
    EXPECT_TRUE(model->GetPattern(2).m_bSelected);
    // With Shift only the first piece under the pointer is added.
    click(overlap, Qt::ShiftModifier);
    EXPECT_TRUE(model->GetPattern(0).m_bSelected);
    EXPECT_FALSE(model->GetPattern(1).m_bSelected);
    EXPECT_TRUE(model->GetPattern(2).m_bSelected);
    QTest::keyRelease(w, Qt::Key_Shift);
    EXPECT_FALSE(v.m_bShift);
    // A right click ends the move mode and clears the selection.
    v.m_nNavigationMode = 2;
    QTest::mouseClick(w, Qt::RightButton, Qt::NoModifier, overlap);
    EXPECT_EQ(v.m_nNavigationMode, -1);
    EXPECT_EQ(model->GetPickedPatternCount(), 0);
    // The document asks for the 3D view (an undo of cut lines does): it becomes the active pane.
    d.doc->SetModelViewActive();
    EXPECT_TRUE(d.doc->IsModelViewActive());
    EXPECT_FALSE(v.IsActive());
    EXPECT_TRUE(d.frame->GetTriSplitterWnd()->GetPane(0).highlighted);
    EXPECT_EQ(d.frame->GetTriSplitterWnd()->GetActivePane(), 0);
    // W folds the 3D pane away and back.
    QTest::keyClick(w, Qt::Key_W);
    EXPECT_TRUE(d.frame->GetTriSplitterWnd()->GetPane(0).collapsed);
    QTest::keyClick(w, Qt::Key_W);
    EXPECT_FALSE(d.frame->GetTriSplitterWnd()->GetPane(0).collapsed);
}

TEST(LayoutView, StatusBarFollowsThePointerInDisplayUnits) {
    MainWindow mw;
    Design d(mw);
    ASSERT_TRUE(d.ok);
    // The nested bar dragged up, so the points lie inside the layout pane and not in the 2D pane.
    d.frame->GetNestedSplitterWnd()->SetSplitPos(100);
    CLayoutView& v = *d.layout();
    d.Model({Square(1, 0, 0, 20), Square(2, 40, 0, 20)});
    v.SetViewSize(200);
    v.GetNavigationNode().SetIdentity();
    v.Render();
    d.doc->unit = 0;  // centimetres: millimetres / 10
    QTest::mouseMove(v.GetSafeWidget(), QPoint(1, 1));  // the pointer enters the view first
    QTest::mouseMove(v.GetSafeWidget(), Pixel(v, 100, -50));
    auto shown = [&](int pane, const char* axis) {
        const std::string t = mw.status.GetPaneText(pane).str();
        EXPECT_EQ(t.substr(0, 2), axis);
        EXPECT_EQ(t.size() - t.find('.'), 3u) << t;  // two decimals
        return std::stod(t.substr(2));
    };
    EXPECT_NEAR(shown(3, "x:"), 10.0, 0.1);
    EXPECT_NEAR(shown(4, "y:"), -5.0, 0.1);
    EXPECT_EQ(mw.status.GetPaneText(2).str(), "");
    d.doc->unit = 1;  // millimetres
    QTest::mouseMove(v.GetSafeWidget(), Pixel(v, 100, -50) + QPoint(1, 0));
    EXPECT_NEAR(shown(3, "x:"), 100.0, 1.0);
}

TEST(LayoutView, OneFrameShowsBackgroundRulerGridAndOutlines) {
    LoneView d(400, 300);
    CLayoutView& v = d.view;
    qorb::ZModel* model = d.Model({Square(1, -100, 0, 120), Square(2, 100, 0, 120)});
    v.SetViewSize(200);
    v.GetNavigationNode().SetIdentity();
    v.m_bShowBackgroundGrid = true;
    const QImage img = Frame(v);
    ASSERT_EQ(img.width(), 400);
    if (const char* out = std::getenv("CORVANE_SCREENSHOT_DIR")) img.save(QString::fromUtf8(out) + "/layout.png");
    // The pattern view's background colour, white by default.
    EXPECT_EQ(CLayoutView::BackgroundColor(), RGB(255, 255, 255));
    // The ruler strip (grey 0.9) along the right edge, 24 s wide (s = 0.5: 12 pixels).
    EXPECT_EQ(At(img, 395, 205), QColor(230, 230, 230));
    EXPECT_EQ(At(img, 392, 297), QColor(230, 230, 230));
    // Its left border in grey 0.1.
    int border = 0;
    for (int x = 385; x <= 390; ++x) border += Inked(At(img, x, 200)) ? 1 : 0;
    EXPECT_GE(border, 1);
    // Ticks every centimetre (10 pixels here) going right from the border; the labels in grey 50.
    int labelled = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 391; x < 400; ++x)
            if (QColor c = At(img, x, y); c.red() < 120 && std::abs(c.red() - c.blue()) < 20) ++labelled;
    EXPECT_GT(labelled, 20);
    // The outlines of both pieces, in black, their centres clear.
    EXPECT_TRUE(Inked(At(img, 40, 150)) || Inked(At(img, 41, 150)));  // left edge of piece 1 at x = -160
    EXPECT_TRUE(Inked(At(img, 359, 150)) || Inked(At(img, 360, 150)));  // right edge of piece 2 at x = 160
    EXPECT_FALSE(Inked(At(img, 100, 150)));
    // Grid lines (grey 0.88 / 0.78) behind, where nothing else is.
    int grid = 0;
    for (int x = 0; x < 380; ++x)
        if (QColor c = At(img, x, 20); c.red() >= 190 && c.red() <= 230 && c.red() == c.blue()) ++grid;
    EXPECT_GT(grid, 10);
    // A selected piece is drawn blue.
    model->GetPattern(0).m_bSelected = true;
    const QImage sel = Frame(v);
    const QColor edge = At(sel, 40, 150).blue() > 150 ? At(sel, 40, 150) : At(sel, 41, 150);
    EXPECT_GT(edge.blue(), 150);
    EXPECT_GT(edge.blue() - edge.red(), 60);
}

TEST(LayoutView, OutlinesAreMadeOnlyWhenAPieceChanges) {
    LoneView d(400, 300);
    CLayoutView& v = d.view;
    qorb::ZModel* model = d.Model({Square(1, -60, 0, 40), Square(2, 60, 0, 40), Square(3, 0, 60, 40)});
    v.SetViewSize(200);
    v.GetNavigationNode().SetIdentity();
    Shown(v);
    const std::uint64_t first = v.GetOutlineBuilds();
    EXPECT_EQ(first, 3u);
    for (int i = 0; i < 5; ++i) Shown(v);
    EXPECT_EQ(v.GetOutlineBuilds(), first);
    model->GetPattern(1).m_bSelected = true;  // one piece changes: one list again
    Shown(v);
    EXPECT_EQ(v.GetOutlineBuilds(), first + 1);
    // Moving all pieces keeps their lists: they are drawn shifted.
    const QImage before = Frame(v);
    v.m_bDragging = false;
    v.MoveAllByDrag(100, 100);
    v.MoveAllByDrag(110, 100);
    EXPECT_EQ(v.GetOutlineBuilds(), first + 1);
    const QImage after = Frame(v);
    // Piece 1's left edge at x = -80 (pixel 120) moved 10 pixels right.
    EXPECT_TRUE(Inked(At(before, 120, 150)) || Inked(At(before, 119, 150)));
    EXPECT_TRUE(Inked(At(after, 130, 150)) || Inked(At(after, 129, 150)));
    EXPECT_FALSE(Inked(At(after, 120, 150)));
    // A piece edited elsewhere is made again.
    model->GetPattern(2).Translate(qorb::Pnt3(5, 0, 0));
    Shown(v);
    EXPECT_EQ(v.GetOutlineBuilds(), first + 2);
}

TEST(LayoutView, OpeningTheSampleRedrawsItsPieces) {
    const std::string sample = std::string(CORVANE_SOURCE_DIR) + "/samples/bear.wy";
    if (!std::filesystem::exists(sample)) GTEST_SKIP() << "no sample design in this tree";
    corvane::testing::ScopedHome home;
    MainWindow mw;
    Design d(mw);
    ASSERT_TRUE(d.ok);
    CLayoutView& v = *d.layout();
    v.SetViewSize(1234);
    ASSERT_TRUE(CSysManager::GetInstance()->LoadScene(CString(sample)));
    CSysManager::GetInstance()->ClearCurFile();
    qorb::ZModel* model = d.doc->GetModel();
    ASSERT_NE(model, nullptr);
    ASSERT_GT(model->GetPatternCount(), 1);
    // The document's redraw fitted the pieces and drew them.
    platform::ui::DrawPendingFrames();
    EXPECT_NE(v.GetViewSize(), 1234);
    EXPECT_EQ(v.GetOutlineBuilds(), std::uint64_t(model->GetPatternCount()));
    const QImage img = Frame(v);
    if (const char* out = std::getenv("CORVANE_SCREENSHOT_DIR")) img.save(QString::fromUtf8(out) + "/layout_bear.png");
    int dark = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < 380; ++x) dark += Inked(At(img, x, y)) ? 1 : 0;
    EXPECT_GT(dark, 300);
}
