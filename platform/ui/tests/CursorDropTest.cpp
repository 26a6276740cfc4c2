/*
 * Checks cursor handling and file drops of the window layer by sending real Qt events to live
 * widgets and reading back what reached the handlers or the widget. In the cursor tests a
 * simulated mouse move makes the window ask its set-cursor handler, which shows a chosen handle,
 * and the test then inspects the widget's QCursor. In the drop tests a drag-enter and a drop are
 * sent straight to the frame's widget, and the handler records what DragQueryFile answers. Capture
 * and the wait cursor outlast a single window, so the fixture resets both after each cursor test.
 */
#include "platform/Prompt.h"
#include "platform/ui/Frame.h"

#include <QBuffer>
#include <QCursor>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Encodes a plain red image in memory, so the tests need no image files on disk. Only the size
// matters to the callers, which recognise a cursor by its width.
std::vector<std::uint8_t> Png(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::red);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    // The braces pick the iterator-range constructor, which copies the bytes out before the local
    // array goes away.
    return {bytes.begin(), bytes.end()};
}

// Two cursor resources of a library of the test's own, with different hotspots.
void RegisterCursors() {
    // SetUp runs for each test but the registered module stays for the whole process, so the flag
    // keeps it from being registered again.
    static bool done = false;
    if (done) return;
    const char* script = "CURSOR 144 \"rotate.png\", 8, 8\nCURSOR 5014 \"pan.png\", 3, 12\n";
    platform::RegisterResourceModule(
        "testcursors", platform::ResourceSet::Parse(script, "testcursors.rc", [](const std::string& name) {
            // The script's file name selects the picture: "rotate.png" becomes 16x24 and "pan.png"
            // 24x24. These widths are what the resource test expects for ids 144 and 5014.
            return std::optional<std::vector<std::uint8_t>>(Png(name == "rotate.png" ? 16 : 24, 24));
        }));
    done = true;
}

// A view whose set-cursor handler shows the cursor it is given, as the design views do.
class CursorView : public CWnd {
public:
    HCURSOR show = nullptr;
    int asked = 0;
    // Ignores which window is asked about, so it also answers for child windows that pass the
    // question up. Returning TRUE says the cursor is set and ends the search. The counter lets a
    // test prove that no question was asked.
    BOOL OnSetCursor(CWnd*, UINT nHitTest, UINT) override {
        ++asked;
        EXPECT_EQ(nHitTest, HTCLIENT);
        ::SetCursor(show);
        return TRUE;
    }
};

// Member order matters: the application is built before the windows, and destruction runs
// backwards, so the view goes before its parent and the application goes last.
struct Cursors : ::testing::Test {
    CWinApp app{"Corvane"};
    CWnd top;
    CursorView view;
    void SetUp() override {
        RegisterCursors();
        ASSERT_TRUE(top.Create(nullptr, "cursors", 0, CRect(0, 0, 200, 100), nullptr, 0));
        ASSERT_TRUE(view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), &top, 1));
        // Without tracking Qt delivers move events only while a button is held, and the simulated
        // moves press none.
        view.GetSafeWidget()->setMouseTracking(true);
        top.ShowWindow(SW_SHOW);
        // The window must be on screen before mouse moves are simulated over it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(top.GetSafeWidget()));
    }
    void TearDown() override {
        // The capture test ends with the view still holding the capture. It is released here,
        // while the view still exists, so that it cannot steer the mouse events of the next test.
        if (CWnd::GetCapture()) CWnd::ReleaseCapture();
        platform::SetWaitCursor(false);
    }
    void MoveOverView(QPoint p) { QTest::mouseMove(view.GetSafeWidget(), p); }
};

} // namespace

TEST_F(Cursors, StandardCursorsByTheirOldNumbersReachTheViewUnderTheMouse) {
    struct Case {
        LPCSTR id;
        int number;
        Qt::CursorShape shape;
    };
    const Case cases[] = {
        {IDC_CROSS, 32515, Qt::CrossCursor},        {IDC_SIZEWE, 32644, Qt::SizeHorCursor},
        {IDC_SIZENS, 32645, Qt::SizeVerCursor},     {IDC_HAND, 32649, Qt::PointingHandCursor},
        {IDC_ARROW, 32512, Qt::ArrowCursor},        {IDC_IBEAM, 32513, Qt::IBeamCursor},
    };
    int x = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        // The id is a number packed into a pointer, so casting it back must give the old number
        // exactly.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(c.id), std::uintptr_t(c.number));
        view.show = AfxGetApp()->LoadStandardCursor(c.id);
        ASSERT_NE(view.show, nullptr);
        EXPECT_EQ(view.show, ::LoadCursor(nullptr, c.id));  // one shared handle
        // Each round moves to a new spot (x is 17, 24, 31 and so on up to 52, inside the 100-pixel
        // view), since the cursor is asked for on a mouse move.
        MoveOverView(QPoint(x += 7, 20));
        EXPECT_EQ(view.GetSafeWidget()->cursor().shape(), c.shape);
        EXPECT_EQ(::GetCursor(), view.show);
    }
    EXPECT_EQ(AfxGetApp()->LoadStandardCursor(MAKEINTRESOURCE(32000)), nullptr);
}

TEST_F(Cursors, ResourceCursorKeepsItsHotspotAndCaptureTakesTheCursor) {
    struct Case {
        UINT id;
        QPoint hot;
        int width;
    };
    const Case cases[] = {{144, QPoint(8, 8), 16}, {5014, QPoint(3, 12), 24}};
    int x = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        view.show = AfxGetApp()->LoadCursor(c.id);
        ASSERT_NE(view.show, nullptr);
        // The numeric and the name overload must return the same handle, not two equal cursors.
        EXPECT_EQ(view.show, AfxGetApp()->LoadCursor(MAKEINTRESOURCE(c.id)));
        MoveOverView(QPoint(x += 7, 30));
        const QCursor cur = view.GetSafeWidget()->cursor();
        EXPECT_EQ(cur.shape(), Qt::BitmapCursor);
        EXPECT_EQ(cur.hotSpot(), c.hot);
        EXPECT_EQ(cur.pixmap().width(), c.width);
    }
    EXPECT_EQ(AfxGetApp()->LoadCursor(298u), nullptr);  // not among the resources

    // While the view holds the capture there is no set-cursor step, and a cursor set from anywhere
    // (a key handler, another window) lands on the view.
    const int asked = view.asked;
    view.SetCapture();
    MoveOverView(QPoint(50, 50));
    EXPECT_EQ(view.asked, asked);
    ::SetCursor(AfxGetApp()->LoadStandardCursor(IDC_SIZENS));
    EXPECT_EQ(view.GetSafeWidget()->cursor().shape(), Qt::SizeVerCursor);
}

TEST_F(Cursors, ParentDecidesFirstAndTheDefaultGivesBackTheWindowsOwnCursor) {
    // A plain child without a handler of its own: the parent's handler sets the cursor.
    CWnd child;
    ASSERT_TRUE(child.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &view, 2));
    child.GetSafeWidget()->setMouseTracking(true);
    view.show = AfxGetApp()->LoadStandardCursor(IDC_CROSS);
    QTest::mouseMove(child.GetSafeWidget(), QPoint(5, 5));
    EXPECT_EQ(child.GetSafeWidget()->cursor().shape(), Qt::CrossCursor);
    // Qt sets this attribute when a widget has a cursor of its own, so the cross was put on the
    // child itself and not merely inherited from the view.
    EXPECT_TRUE(child.GetSafeWidget()->testAttribute(Qt::WA_SetCursor));

    // A parent that declines leaves the child its own default.
    CWnd plainTop, plainChild;
    ASSERT_TRUE(plainTop.Create(nullptr, "plain", 0, CRect(0, 0, 100, 100), nullptr, 0));
    ASSERT_TRUE(plainChild.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &plainTop, 3));
    plainChild.GetSafeWidget()->setMouseTracking(true);
    plainTop.ShowWindow(SW_SHOW);
    // Gives the child an explicit cursor first; otherwise the attribute would be clear from the
    // start and the check below would prove nothing.
    plainChild.GetSafeWidget()->setCursor(Qt::CrossCursor);
    QTest::mouseMove(plainChild.GetSafeWidget(), QPoint(5, 5));
    EXPECT_FALSE(plainChild.GetSafeWidget()->testAttribute(Qt::WA_SetCursor));
}

TEST_F(Cursors, WaitCursorStartsWithTheWaitCursorAndEndsWithTheArrow) {
    platform::PromptRecorder rec;
    ::SetCursor(AfxGetApp()->LoadStandardCursor(IDC_WAIT));
    EXPECT_TRUE(platform::IsWaitCursor());
    ::SetCursor(AfxGetApp()->LoadStandardCursor(IDC_CROSS));  // another cursor leaves the wait on
    EXPECT_TRUE(platform::IsWaitCursor());
    ::SetCursor(AfxGetApp()->LoadStandardCursor(IDC_ARROW));
    EXPECT_FALSE(platform::IsWaitCursor());
}

// ---------------------------------------------------------------------------------------------

namespace {

class DropFrame : public CFrameWnd {
public:
    std::vector<std::string> files;
    UINT count = 0;
    int drops = 0;
    // The handle is valid only during this call, so the paths are copied into strings. The list
    // grows over several drops, while the count is that of the latest one.
    void OnDropFiles(HDROP hDrop) override {
        ++drops;
        count = DragQueryFile(hDrop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            char buf[512];
            DragQueryFile(hDrop, i, buf, sizeof buf);
            files.emplace_back(buf);
        }
        DragFinish(hDrop);
    }
};

// The caller owns the result. The drop events only borrow it, so it must outlive DropOn and can be
// used for several drops.
QMimeData* UrlData(const QStringList& urls) {
    auto* data = new QMimeData;
    QList<QUrl> list;
    for (const QString& u : urls) list.push_back(QUrl(u));
    data->setUrls(list);
    return data;
}

// Sends a drag-enter and, when it was accepted, the drop; returns whether the enter was accepted.
bool DropOn(QWidget* w, QMimeData* data) {
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    // Starts as ignored, so an accepted event afterwards means that the window accepted it.
    enter.ignore();
    QCoreApplication::sendEvent(w, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &drop);
    return true;
}

} // namespace

TEST(FileDrops, TheMainFrameGetsTheLocalFilesOfADrop) {
    DropFrame frame;
    ASSERT_TRUE(frame.LoadFrame(128));
    frame.DragAcceptFiles();
    // One remote address among local files does not spoil the drop: it is left out, the count is 2
    // and the order of the others is kept. The last path checks that spaces and non-Latin
    // characters arrive as decoded UTF-8.
    std::unique_ptr<QMimeData> data(UrlData(
        {"file:///tmp/toys/bear.wy", "https://example.org/remote.obj", QUrl::fromLocalFile("/tmp/熊 模型.OBJ").toString()}));
    ASSERT_TRUE(DropOn(frame.GetSafeWidget(), data.get()));
    EXPECT_EQ(frame.drops, 1);
    EXPECT_EQ(frame.count, 2u);
    EXPECT_EQ(frame.files, (std::vector<std::string>{"/tmp/toys/bear.wy", "/tmp/熊 模型.OBJ"}));

    // Only local files count: a drop of remote ones is refused, and so is any drop once refused.
    std::unique_ptr<QMimeData> remote(UrlData({"https://example.org/a.wy"}));
    EXPECT_FALSE(DropOn(frame.GetSafeWidget(), remote.get()));
    frame.DragAcceptFiles(FALSE);
    // The same data was accepted above, so the refusal comes from the switched-off acceptance
    // alone.
    EXPECT_FALSE(DropOn(frame.GetSafeWidget(), data.get()));
    EXPECT_EQ(frame.drops, 1);
}

TEST(FileDrops, DragQueryFileLengthsAndShortBuffers) {
    struct Probe : CFrameWnd {
        std::vector<std::pair<UINT, std::string>> answers;
        void OnDropFiles(HDROP h) override {
            char buf[9];
            // Each answer with the buffer as the call left it.
            auto ask = [&](UINT i, LPSTR b, UINT cch) {
                // Eight marker bytes and a zero in the ninth make an untouched buffer read as
                // "xxxxxxxx", while a written one ends at the zero the call put there.
                std::memset(buf, 'x', 8);
                buf[8] = '\0';
                const UINT n = DragQueryFile(h, i, b, cch);
                answers.emplace_back(n, b && cch ? std::string(buf, std::strlen(buf)) : std::string());
            };
            ask(0, nullptr, 0);  // the length of the path
            ask(0, buf, 6);      // "/tmp/" fits whole
            ask(0, buf, 8);      // the 3-byte character after it does not fit in the 2 bytes left
            ask(1, buf, 8);      // no such file: the buffer untouched
            ask(0, buf, 0);      // no room at all
        }
    } probe;
    ASSERT_TRUE(probe.LoadFrame(128));
    probe.DragAcceptFiles();
    std::unique_ptr<QMimeData> data(UrlData({QUrl::fromLocalFile("/tmp/熊猫.wy").toString()}));
    ASSERT_TRUE(DropOn(probe.GetSafeWidget(), data.get()));
    // The path has 5 + 3 + 3 + 3 = 14 bytes, which the first call returns. The returned counts
    // leave out the terminating zero: with 6 bytes of room, 5 are copied plus the zero. With 8
    // bytes the next character would need 5 + 3 + 1 = 9, so the answer is again 5.
    const std::vector<std::pair<UINT, std::string>> want = {
        {UINT(std::strlen("/tmp/熊猫.wy")), ""}, {5, "/tmp/"}, {5, "/tmp/"}, {0, "xxxxxxxx"}, {0, ""}};
    EXPECT_EQ(probe.answers, want);
}
