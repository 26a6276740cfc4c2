// The OpenGL view base under Qt's offscreen platform: its start state, mouse navigation with real
// Qt mouse and wheel events, the coordinates in the status bar and the navigation cursors.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/KeyState.h"
#include "platform/Paths.h"
#include "platform/ui/Frame.h"
#include "platform/ui/GLSurface.h"
#include "platform/ui/IdleFrame.h"
#include "render/GLView.h"
#include "render/PravoltApp.h"
#include "sys/BaseOperation.h"

using qorb::Pnt3;

namespace {

// A derived view as the program's views are: it chooses the navigation at each button press.
class NavView : public CGLView {
public:
    void OnLButtonDown(UINT f, CPoint p) override {
        framesAtPress = frames;
        DetectMouseOp(f | MK_LBUTTON);
        CGLView::OnLButtonDown(f, p);
    }
    void OnRButtonDown(UINT f, CPoint p) override {
        DetectMouseOp(f | MK_RBUTTON);
        CGLView::OnRButtonDown(f, p);
    }
    void OnMButtonDown(UINT f, CPoint p) override {
        DetectMouseOp(f | MK_MBUTTON);
        CGLView::OnMButtonDown(f, p);
    }
    void OnLButtonUp(UINT f, CPoint p) override {
        CGLView::OnLButtonUp(f, p);
        DetectMouseOp(f & ~UINT(MK_LBUTTON));
    }
    void OnRButtonUp(UINT f, CPoint p) override {
        CGLView::OnRButtonUp(f, p);
        DetectMouseOp(f & ~UINT(MK_RBUTTON));
    }
    void OnMButtonUp(UINT f, CPoint p) override {
        CGLView::OnMButtonUp(f, p);
        DetectMouseOp(f & ~UINT(MK_MBUTTON));
    }
    void OnMouseMove(UINT f, CPoint p) override {
        framesAtMove = frames;
        CGLView::OnMouseMove(f, p);
    }
    // The default frame, or a red one with a square across the middle at height squareZ.
    void DrawFrame() override {
        ++frames;
        if (!red) return CGLView::DrawFrame();
        m_gl.BeginScene();
        SetProjection();
        SetModelView();
        glEnable(GL_DEPTH_TEST);
        glClearColor(1, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glColor3f(0, 0, 1);
        glBegin(GL_QUADS);
        glVertex3d(-100, -100, squareZ);
        glVertex3d(100, -100, squareZ);
        glVertex3d(100, 100, squareZ);
        glVertex3d(-100, 100, squareZ);
        glEnd();
        m_gl.Flip();
        m_gl.EndScene();
    }
    void ZoomAll() override { ++zoomAlls; }
    int frames = 0, framesAtPress = -1, framesAtMove = -1;
    bool red = false;
    double squareZ = 0;
    int zoomAlls = 0;
};

class Doc : public CBaseOperation {
public:
    bool IsSaveNecessary() override { return false; }
    bool IsSaveAsNecessary() override { return false; }
};

class GLViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::KeyState::Reset();
        ASSERT_TRUE(top.Create(nullptr, "view", 0, CRect(0, 0, 400, 300), nullptr, 0));
        ASSERT_TRUE(view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &top, 1));
        top.ShowWindow(SW_SHOW);
        view.SendMessage(WM_INITIALUPDATE);
        ASSERT_EQ(view.GetGL().Initialized(), 1);
        w = view.GetSafeWidget();
    }
    void TearDown() override {
        if (CWnd::GetCapture()) CWnd::ReleaseCapture();
        platform::KeyState::Reset();
    }
    void Mouse(QEvent::Type type, Qt::MouseButton button, QPoint at, Qt::MouseButtons held,
               Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QMouseEvent e(type, QPointF(at), QPointF(at), w->mapToGlobal(QPointF(at)), button, held, mods);
        QApplication::sendEvent(w, &e);
    }
    void Wheel(int delta) {
        QWheelEvent e(QPointF(200, 150), w->mapToGlobal(QPointF(200, 150)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
    }
    // Where the view shows a model point: the node's matrix applied after the camera.
    QPointF WindowOf(const Pnt3& p) {
        Cgl& gl = view.GetGL();
        gl.BeginScene();
        view.SetProjection();
        view.SetModelView();
        view.RotAxis();
        Pnt3 win;
        gl.Conv3Dto2D(&win, &p);
        gl.EndScene();
        return QPointF(win.x, win.y);
    }
    CWnd top;
    NavView view;
    QWidget* w = nullptr;
};

bool SameMatrix(const qorb::MatX4& a, const qorb::MatX4& b, double tol = 1e-12) {
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a.m[i] - b.m[i]) > tol) return false;
    return true;
}

} // namespace

TEST_F(GLViewTest, InitialUpdateSetsTheCameraOnce) {
    EXPECT_EQ(view.GetViewSize(), 400);
    EXPECT_DOUBLE_EQ(view.GetTilt(), -0.17453292519943295);
    EXPECT_EQ(view.GetRotateAxis(), 4);
    EXPECT_EQ(view.GetMouseOp(), -1);
    EXPECT_TRUE(view.IsShowDrawingLines());
    qorb::C3DNode expect;
    expect.SetIdentity();
    expect.Rotate(&expect, Pnt3(0, 1, 0), -0.8726646259971648);
    expect.Rotate(nullptr, Pnt3(1, 0, 0), -0.17453292519943295);
    EXPECT_TRUE(SameMatrix(view.GetNavigationNode().GetGlobalMatrix(), expect.GetGlobalMatrix()));

    view.SetViewSize(123);
    view.SendMessage(WM_INITIALUPDATE);
    EXPECT_EQ(view.GetViewSize(), 123) << "a second initial update changes nothing";

    // The view's picture is the cleared black of the default Render.
    view.Render();
    auto px = view.GetGL().GetSurface()->ReadPixels();
    ASSERT_EQ(px.size(), size_t(400) * 300 * 4);
    EXPECT_EQ(px[0], 0);
    EXPECT_EQ(px[(150 * 400 + 200) * 4 + 1], 0);
}

// The plane z = 0 stays between the near and far planes however far the view is zoomed out: the eye
// moves back with the view size.
TEST_F(GLViewTest, ThePlaneOfThePiecesStaysInSightAtEveryViewSize) {
    for (const double size : {5.0, 400.0, 19000.0, 19800.0, 30000.0, 1e6}) {
        SCOPED_TRACE(size);
        view.SetViewSize(size);
        Cgl& gl = view.GetGL();
        gl.BeginScene();
        view.SetProjection();
        view.SetModelView();
        for (const Pnt3& p : {Pnt3(0, 0, 0), Pnt3(size / 2, -size / 3, 0)}) {
            Pnt3 win;
            gl.Conv3Dto2D(&win, &p);
            EXPECT_GT(win.z, 0);
            EXPECT_LT(win.z, 1);
        }
        gl.EndScene();
    }
}

TEST_F(GLViewTest, WheelZoomsInAndStaysInRange) {
    Wheel(120);
    EXPECT_NEAR(view.GetViewSize(), 388, 1e-5) << "one notch forward is 12 units smaller";
    EXPECT_TRUE(view.GetGL().IsFramePending());
    for (int i = 0; i < 50; ++i) Wheel(120);
    EXPECT_EQ(view.GetViewSize(), CGLView::kMinViewSize);
    for (int i = 0; i < 100; ++i) Wheel(-480);
    EXPECT_EQ(view.GetViewSize(), CGLView::kMaxViewSize);
}

TEST_F(GLViewTest, ZoomDragUsesTheLargerMovement) {
    platform::ScopedKeyDown alt(VK_MENU);
    QTest::mousePress(w, Qt::MiddleButton, Qt::AltModifier, QPoint(100, 100));
    EXPECT_EQ(view.GetMouseOp(), 2);
    EXPECT_EQ(CWnd::GetCapture(), &view);
    QTest::mouseMove(w, QPoint(110, 90));  // |dx| = |dy|: by -dx
    EXPECT_NEAR(view.GetViewSize(), 390, 1e-9);
    QTest::mouseMove(w, QPoint(112, 120));  // dy = 30 dominates
    EXPECT_NEAR(view.GetViewSize(), 420, 1e-9);
    QTest::mouseMove(w, QPoint(112, 9000));
    EXPECT_EQ(view.GetViewSize(), CGLView::kMaxViewSize);
    QTest::mouseMove(w, QPoint(9000, 9000));  // right: in
    EXPECT_EQ(view.GetViewSize(), CGLView::kMinViewSize);
    QTest::mouseRelease(w, Qt::MiddleButton, Qt::AltModifier, QPoint(9000, 9000));
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

// The rotation of a left drag for each axis setting, CTRL making any axis a turn about Y.
TEST_F(GLViewTest, RotateDragTurnsTheNodeAboutTheChosenAxis) {
    struct Case {
        int axis;
        bool ctrl;
        Pnt3 about;
        bool ownFrame;
    };
    const double f = double(0.01f);
    for (const Case& c : {Case{3, true, Pnt3(0, 1, 0), true}, Case{3, false, Pnt3(0, 0, 1), true},
                          Case{2, false, Pnt3(0, 1, 0), true}}) {
        SCOPED_TRACE(testing::Message() << "axis " << c.axis << (c.ctrl ? " with CTRL" : ""));
        view.SetIdentityView();
        view.GetRotateAxis() = c.axis;
        platform::ScopedKeyDown alt(VK_MENU);
        std::unique_ptr<platform::ScopedKeyDown> ctrl;
        if (c.ctrl) ctrl = std::make_unique<platform::ScopedKeyDown>(VK_CONTROL);
        QTest::mousePress(w, Qt::LeftButton, Qt::AltModifier, QPoint(100, 100));
        ASSERT_EQ(view.GetMouseOp(), 0);
        QTest::mouseMove(w, QPoint(150, 110));
        QTest::mouseRelease(w, Qt::LeftButton, Qt::AltModifier, QPoint(150, 110));
        qorb::C3DNode expect;
        expect.SetIdentity();
        expect.Rotate(&expect, c.about, -f * 50);
        EXPECT_TRUE(SameMatrix(view.GetNavigationNode().GetGlobalMatrix(), expect.GetGlobalMatrix()));
        // The view direction follows: the screen's Z axis in model coordinates.
        const Pnt3 vd = Pnt3(0, 0, 1) * expect.GetInverseGlobalMatrix() - Pnt3(0, 0, 0) * expect.GetInverseGlobalMatrix();
        EXPECT_NEAR((view.GetViewDirection() - vd).GetLength(), 0, 1e-12);
    }
    // The free rotation: about Y in the node's frame by dx, then about X by dy.
    view.SetIdentityView();
    view.GetRotateAxis() = 4;
    const double tilt = view.GetTilt();
    platform::ScopedKeyDown alt(VK_MENU);
    QTest::mousePress(w, Qt::LeftButton, Qt::AltModifier, QPoint(100, 100));
    QTest::mouseMove(w, QPoint(80, 130));
    EXPECT_NEAR(view.GetTilt(), tilt - f * 30, 1e-12);
    qorb::C3DNode expect;
    expect.SetIdentity();
    expect.Rotate(&expect, Pnt3(0, 1, 0), f * 20);
    expect.Rotate(nullptr, Pnt3(1, 0, 0), -f * 30);
    EXPECT_TRUE(SameMatrix(view.GetNavigationNode().GetGlobalMatrix(), expect.GetGlobalMatrix()));
    EXPECT_NE(::GetCursor(), nullptr);
    EXPECT_EQ(::GetCursor(), ::LoadCursor(thePravoltApp.GetResourceHandle(), MAKEINTRESOURCE(144)))
        << "the rotate cursor of the library";
    QTest::mouseRelease(w, Qt::LeftButton, Qt::AltModifier, QPoint(80, 130));
}

// A pan drag moves the model with the cursor: a model point stays under it.
TEST_F(GLViewTest, PanDragKeepsTheGrabbedPointUnderTheCursor) {
    const Pnt3 origin(0, 0, 0);
    const QPointF before = WindowOf(origin);
    platform::ScopedKeyDown alt(VK_MENU);
    QTest::mousePress(w, Qt::RightButton, Qt::AltModifier, QPoint(200, 150));
    ASSERT_EQ(view.GetMouseOp(), 1);
    QTest::mouseMove(w, QPoint(230, 110));
    QTest::mouseRelease(w, Qt::RightButton, Qt::AltModifier, QPoint(230, 110));
    const QPointF after = WindowOf(origin);
    EXPECT_NEAR(after.x() - before.x(), 30, 1e-6);
    EXPECT_NEAR(after.y() - before.y(), -40, 1e-6);
    EXPECT_EQ(::GetCursor(), ::LoadCursor(thePravoltApp.GetResourceHandle(), MAKEINTRESOURCE(5014)));
}

TEST_F(GLViewTest, WithoutAltTheMouseOnlyMovesTheCursor) {
    const qorb::MatX4 m = view.GetNavigationNode().GetGlobalMatrix();
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    EXPECT_EQ(view.GetMouseOp(), -1);
    EXPECT_EQ(CWnd::GetCapture(), nullptr) << "no capture without ALT";
    QTest::mouseMove(w, QPoint(90, 70));
    EXPECT_EQ(view.GetLastPoint(), CPoint(90, 70));
    EXPECT_TRUE(SameMatrix(view.GetNavigationNode().GetGlobalMatrix(), m));
    EXPECT_EQ(view.GetViewSize(), 400);
    EXPECT_EQ(::GetCursor(), ::LoadCursor(nullptr, IDC_ARROW));
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(90, 70));
    // The grabbed point lies on the screen-parallel plane through the view's grab depth.
    const Pnt3 g = view.GetGrabbedPoint();
    Cgl& gl = view.GetGL();
    gl.BeginScene();
    view.SetProjection();
    Pnt3 win;
    gl.Conv3Dto2D(&win, &g);
    gl.EndScene();
    EXPECT_NEAR(win.x, 90, 1e-6);
    EXPECT_NEAR(win.y, 70, 1e-6);
}

TEST_F(GLViewTest, LeftUpWhileMiddleHeldKeepsTheCapture) {
    platform::ScopedKeyDown alt(VK_MENU);
    QTest::mousePress(w, Qt::MiddleButton, Qt::AltModifier, QPoint(10, 10));
    view.OnLButtonDown(MK_MBUTTON | MK_LBUTTON, CPoint(10, 10));
    view.OnLButtonUp(MK_MBUTTON, CPoint(10, 10));
    EXPECT_EQ(CWnd::GetCapture(), &view);
    QTest::mouseRelease(w, Qt::MiddleButton, Qt::AltModifier, QPoint(10, 10));
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    // A middle double click asks the derived view to show everything.
    QTest::mouseDClick(w, Qt::MiddleButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(view.zoomAlls, 1);
}

TEST_F(GLViewTest, StatusBarShowsTheWorldPointInTheDocumentsUnits) {
    CStatusBar bar;
    ASSERT_TRUE(bar.Create(&top));
    const UINT ids[4] = {ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};
    ASSERT_TRUE(bar.SetIndicators(ids, 4));
    QTest::mouseMove(w, QPoint(250, 150));
    EXPECT_EQ(bar.GetPaneText(1), "") << "no status bar set: nothing shown";

    Doc doc;
    doc.unit = 0;  // centimetres: 10 mm a unit
    doc.precision = 1;
    view.SetDocInterface(&doc);
    view.SetStatusBar(&bar);
    QTest::mouseMove(w, QPoint(300, 150));
    // 100 pixels right of the centre of a 400-pixel window 800 units wide: 200 mm, 20.0 cm.
    EXPECT_EQ(bar.GetPaneText(1), "x:20.0");
    EXPECT_EQ(bar.GetPaneText(3).Left(2), "z:");
    view.SetStatusBar(nullptr);
}

TEST_F(GLViewTest, ResizeFollowsTheWindowWithTheMinimumSize) {
    view.MoveWindow(0, 0, 320, 200);
    EXPECT_EQ(view.GetGL().Width(), 320);
    EXPECT_EQ(view.GetGL().Height(), 200);
    EXPECT_EQ(view.GetGL().GetSurface()->Width(), 320);
    view.MoveWindow(0, 0, 2, 1);
    EXPECT_EQ(view.GetGL().Width(), 5);
    EXPECT_EQ(view.GetGL().Height(), 5);
}

TEST(PravoltApp, OwnCursorsWithoutALanguageFileAndTheScopeRestores) {
    HINSTANCE own = platform::FindResourceModule("pravolt");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(thePravoltApp.GetResourceHandle(), own);
    EXPECT_EQ(thePravoltApp.m_hLangResouceDLL, nullptr);
    for (unsigned id : {144u, 149u, 5014u}) EXPECT_NE(own->FindFile(platform::ResFileKind::Cursor, id), nullptr) << id;
    HINSTANCE before = AfxGetResourceHandle();
    {
        CRenderResourceScope scope;
        EXPECT_EQ(AfxGetResourceHandle(), own);
    }
    EXPECT_EQ(AfxGetResourceHandle(), before);
}

// A language file for the user's language is laid over the library's resources; leaving the
// library clears it once.
TEST(PravoltApp, LanguageFileIsTakenAndReleasedOnce) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(platform::ProgramDir()) / "Languages";
    fs::create_directories(dir);
    const fs::path file = dir / "pravolt_JPN.res";
    std::ofstream(file) << "STRINGTABLE\nBEGIN\n    100 \"了解\"\nEND\n";
    const char* oldLanguage = std::getenv("LANGUAGE");
    const std::string kept = oldLanguage ? oldLanguage : "";
    setenv("LANGUAGE", "ja_JP", 1);

    thePravoltApp.ExitInstance();
    pravoltLanguages.ResetDetectedLanguage();
    EXPECT_EQ(thePravoltApp.InitInstance(), TRUE);
    HINSTANCE own = platform::FindResourceModule("pravolt");
    EXPECT_EQ(thePravoltApp.m_hLangResouceDLL, own);
    EXPECT_EQ(thePravoltApp.GetResourceHandle(), own);
    EXPECT_TRUE(own->HasLanguage());
    EXPECT_NE(own->FindFile(platform::ResFileKind::Cursor, 144), nullptr) << "what the file does not name stays";

    EXPECT_EQ(thePravoltApp.ExitInstance(), 0);
    EXPECT_EQ(thePravoltApp.m_hLangResouceDLL, nullptr);
    EXPECT_FALSE(own->HasLanguage());

    fs::remove(file);
    std::error_code ec;
    fs::remove(dir, ec);
    if (oldLanguage) setenv("LANGUAGE", kept.c_str(), 1);
    else unsetenv("LANGUAGE");
    pravoltLanguages.ResetDetectedLanguage();
    thePravoltApp.InitInstance();
    EXPECT_EQ(thePravoltApp.m_hLangResouceDLL, nullptr);
}

// A drag asks for frames; the view draws them when the loop is idle: one after a whole burst of
// moves, one per move when the loop comes round after each; a repaint of the window draws none.
TEST_F(GLViewTest, ChangesDrawOneFrameWhenTheLoopIsIdleAndRepaintsDrawNone) {
    QCoreApplication::processEvents();
    const int f0 = view.frames;
    platform::ScopedKeyDown alt(VK_MENU);
    Mouse(QEvent::MouseButtonPress, Qt::MiddleButton, QPoint(100, 100), Qt::MiddleButton, Qt::AltModifier);
    for (int k = 1; k <= 60; ++k)
        Mouse(QEvent::MouseMove, Qt::NoButton, QPoint(100 + 3 * k, 100), Qt::MiddleButton, Qt::AltModifier);
    EXPECT_EQ(view.GetViewSize(), 400 - 180);
    EXPECT_EQ(view.frames, f0) << "the moves only change the view's state";
    Mouse(QEvent::MouseButtonRelease, Qt::MiddleButton, QPoint(280, 100), Qt::NoButton, Qt::AltModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.frames, f0 + 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.frames, f0 + 1);

    Mouse(QEvent::MouseButtonPress, Qt::MiddleButton, QPoint(100, 100), Qt::MiddleButton, Qt::AltModifier);
    for (int k = 1; k <= 5; ++k) {
        Mouse(QEvent::MouseMove, Qt::NoButton, QPoint(100 - k, 100), Qt::MiddleButton, Qt::AltModifier);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(view.frames, f0 + 6);
    Mouse(QEvent::MouseButtonRelease, Qt::MiddleButton, QPoint(95, 100), Qt::NoButton, Qt::AltModifier);

    view.GetSafeWidget()->repaint();
    top.GetSafeWidget()->repaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(view.frames, f0 + 6) << "a repaint shows the frame the surface keeps";
}

// What reads the picture or acts on it gets the asked-for frame first: a read of the pixels, a press
// (a move does not), and a read of the depth buffer inside a bracket, which keeps the bracket's
// matrices and state.
TEST_F(GLViewTest, ReadsAndPressesFollowTheAskedForFrame) {
    view.red = true;
    QCoreApplication::processEvents();
    view.OnUpdate(nullptr, 0, nullptr);  // as the document's change of design does
    EXPECT_TRUE(view.GetGL().IsFramePending());
    const int f0 = view.frames;
    auto px = view.GetGL().GetSurface()->ReadPixels();
    ASSERT_EQ(px.size(), size_t(400) * 300 * 4);
    EXPECT_EQ(px[0], 255) << "the frame the change asked for";
    EXPECT_EQ(px[(150 * 400 + 200) * 4 + 2], 255) << "the square";
    EXPECT_EQ(view.frames, f0 + 1);
    view.GetGL().GetSurface()->ReadPixels();
    EXPECT_EQ(view.frames, f0 + 1) << "nothing asked for, nothing drawn";

    view.Render();
    Mouse(QEvent::MouseMove, Qt::NoButton, QPoint(50, 50), Qt::NoButton);
    EXPECT_EQ(view.framesAtMove, f0 + 1);
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, QPoint(50, 50), Qt::LeftButton);
    EXPECT_EQ(view.framesAtPress, f0 + 2);
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(50, 50), Qt::NoButton);

    view.squareZ = 120;
    view.Render();
    Cgl& gl = view.GetGL();
    gl.BeginScene();
    view.SetProjection();
    view.SetModelView();
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    double before[16], after[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, before);
    const Pnt3 p = gl.Conv2Dto3D(200, 150);
    glGetDoublev(GL_MODELVIEW_MATRIX, after);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_TRUE(gl.IsInScene());
    EXPECT_EQ(mode, GL_PROJECTION);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(before[i], after[i]);
    gl.EndScene();
    EXPECT_EQ(view.frames, f0 + 3);
    EXPECT_NEAR(p.z, 120, 0.5) << "the depth of the frame the change asked for";
}
