#include "platform/ui/Wnd.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A window that records its mouse handlers as "name.event x,y".
class Pad : public CWnd {
public:
    Pad(std::string n, std::vector<std::string>* log) : name(std::move(n)), log(log) {}
    void OnLButtonDown(UINT, CPoint p) override { Add("down", p); }
    void OnLButtonUp(UINT, CPoint p) override { Add("up", p); }
    void OnMouseMove(UINT f, CPoint p) override {
        if (f & MK_LBUTTON) Add("move", p);
    }
    void OnCaptureChanged(CWnd* w) override { log->push_back(name + ".lost" + (w ? " to other" : "")); }
    void Add(const char* what, CPoint p) {
        log->push_back(name + "." + what + " " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    std::string name;
    std::vector<std::string>* log;
};

// Two side-by-side windows A (0..100) and B (100..200) in one top-level window.
struct MouseRouting : ::testing::Test {
    std::vector<std::string> log;
    CWnd top;
    Pad a{"A", &log}, b{"B", &log};
    void SetUp() override {
        ASSERT_TRUE(top.Create(nullptr, "pads", 0, CRect(0, 0, 200, 100), nullptr, 0));
        ASSERT_TRUE(a.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), &top, 1));
        ASSERT_TRUE(b.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(100, 0, 200, 100), &top, 2));
        top.ShowWindow(SW_SHOW);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(top.GetSafeWidget()));
    }
    void TearDown() override {
        if (CWnd::GetCapture()) CWnd::ReleaseCapture();
    }
    // Press in A at (10,10), drag to B's (30,20) and release there; each step is sent where Qt
    // sends it (to A, which Qt holds on to while the button is down).
    void DragFromAToB() {
        QWidget* wa = a.GetSafeWidget();
        QTest::mousePress(wa, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseMove(wa, QPoint(130, 20));
        QTest::mouseRelease(wa, Qt::LeftButton, {}, QPoint(130, 20));
    }
};

} // namespace

TEST_F(MouseRouting, WithoutCaptureTheReleaseGoesToTheWindowUnderThePointer) {
    DragFromAToB();
    EXPECT_EQ(log, (std::vector<std::string>{"A.down 10,10", "B.move 30,20", "B.up 30,20"}));
}

TEST_F(MouseRouting, CaptureKeepsTheMouseUntilReleased) {
    a.SetCapture();
    EXPECT_EQ(CWnd::GetCapture(), &a);
    DragFromAToB();
    // Client coordinates of A, outside its rectangle.
    EXPECT_EQ(log, (std::vector<std::string>{"A.down 10,10", "A.move 130,20", "A.up 130,20"}));
    log.clear();

    // A press in B also goes to the capturing window.
    QTest::mouseClick(b.GetSafeWidget(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(log, (std::vector<std::string>{"A.down 105,5", "A.up 105,5"}));
    log.clear();

    b.SetCapture();  // the old holder hears that it lost the mouse
    EXPECT_TRUE(CWnd::ReleaseCapture());
    EXPECT_FALSE(CWnd::ReleaseCapture());
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"A.lost to other", "B.lost"}));
    log.clear();
    DragFromAToB();  // released: back to the window under the pointer
    EXPECT_EQ(log, (std::vector<std::string>{"A.down 10,10", "B.move 30,20", "B.up 30,20"}));
}

TEST_F(MouseRouting, DestroyedHolderGivesUpTheCapture) {
    a.SetCapture();
    a.DestroyWindow();
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    QTest::mouseClick(b.GetSafeWidget(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(log, (std::vector<std::string>{"A.lost", "B.down 5,5", "B.up 5,5"}));
}

// Mouse messages our own code sends or posts reach the handlers as real ones do.
TEST_F(MouseRouting, SentAndPostedMouseMessagesReachTheHandlers) {
    a.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(12, 34));
    a.PostMessage(WM_LBUTTONUP, 0, MAKELONG(5, 6));
    EXPECT_EQ(log, (std::vector<std::string>{"A.down 12,34"}));
    QCoreApplication::processEvents();
    EXPECT_EQ(log, (std::vector<std::string>{"A.down 12,34", "A.up 5,6"}));
}

namespace {

class KeyPad : public CWnd {
public:
    void OnKeyDown(UINT c, UINT, UINT f) override { keys.push_back({c, f}); }
    void OnKeyUp(UINT c, UINT, UINT f) override { keys.push_back({c, f}); }
    std::vector<std::pair<UINT, UINT>> keys;
};

} // namespace

// Our windows take no input method, so under an X input method their keys arrive as themselves; an X
// event's native key is its keysym, where 0xE5 is the å key, no key of ours. The scan code in the
// flags is the X key code; a repeat adds the repeat flag.
TEST(KeyInput, KeysArriveAsThemselvesAndNoWindowTakesAnInputMethod) {
    CWnd top;
    KeyPad pad;
    ASSERT_TRUE(top.Create(nullptr, "keys", 0, CRect(0, 0, 100, 100), nullptr, 0));
    ASSERT_TRUE(pad.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), &top, 1));
    EXPECT_FALSE(pad.GetSafeWidget()->testAttribute(Qt::WA_InputMethodEnabled));
    auto send = [&](QEvent::Type t, int key, quint32 scan, quint32 native, bool repeat) {
        QKeyEvent e(t, key, Qt::NoModifier, scan, native, 0, QString(), repeat);
        QApplication::sendEvent(pad.GetSafeWidget(), &e);
    };
    send(QEvent::KeyPress, Qt::Key_Aring, 34, 0xE5, false);  // å on a Danish keyboard
    send(QEvent::KeyPress, Qt::Key_F, 41, 0x66, false);      // F: X key code 41, keysym f
    send(QEvent::KeyPress, Qt::Key_F, 41, 0x66, true);
    send(QEvent::KeyRelease, Qt::Key_F, 41, 0x66, false);
    const std::vector<std::pair<UINT, UINT>> expected = {
        {UINT('F'), 41u}, {UINT('F'), 41u | KF_REPEAT}, {UINT('F'), 41u | KF_REPEAT | KF_UP}};
    EXPECT_EQ(pad.keys, expected);
}
