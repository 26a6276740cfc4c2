#include "BarTestFrames.h"

#include "platform/Resources.h"

#include <QAction>
#include <QGuiApplication>
#include <QIcon>
#include <QMainWindow>
#include <QScreen>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace bartest;

namespace {

QImage ResourceBitmap(UINT id) {
    CBitmap b;
    EXPECT_TRUE(b.LoadBitmap(id)) << id;
    return b.GetImage();
}

int Grey(QRgb p) { return (30 * qRed(p) + 59 * qGreen(p) + 11 * qBlue(p)) / 100; }

QToolBar* Bar(CWnd& w) { return qobject_cast<QToolBar*>(w.GetSafeWidget()); }

} // namespace

TEST(ToolBar24, OneBitmapMakesLighterAndGreyedImagesThatKeepTheMaskTransparent) {
    MainWindow mw;
    struct Case {
        UINT toolbar, bitmap;
        int images;
    };
    for (const Case c : {Case{146, 320, 12}, Case{121, 156, 5}}) {
        CToolBar24 bar;
        ASSERT_TRUE(bar.CreateEx(&mw.main, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, CRect(), c.toolbar));
        ASSERT_TRUE(bar.LoadToolBar(c.toolbar));
        bar.SetFullColorImage(c.bitmap, kWhite);
        const QImage src = ResourceBitmap(c.bitmap);
        ASSERT_EQ(src.size(), QSize(32 * c.images, 32));
        ASSERT_EQ(bar.GetHotImages().GetImageCount(), c.images);
        ASSERT_EQ(bar.GetNormalImages().GetImageCount(), c.images);
        ASSERT_EQ(bar.GetDisabledImages().GetImageCount(), c.images);
        int masked = 0, lighter = 0, drawn = 0;
        for (int k = 0; k < c.images; ++k) {
            const QImage hot = bar.GetHotImages().GetImage(k);
            const QImage normal = bar.GetNormalImages().GetImage(k);
            const QImage disabled = bar.GetDisabledImages().GetImage(k);
            ASSERT_EQ(hot.size(), QSize(32, 32));
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x) {
                    const QRgb s = src.pixel(32 * k + x, y);
                    const QRgb h = hot.pixel(x, y), n = normal.pixel(x, y), d = disabled.pixel(x, y);
                    if ((s & 0xFFFFFF) == 0xFFFFFF) {
                        ++masked;
                        EXPECT_EQ(qAlpha(h) | qAlpha(n) | qAlpha(d), 0) << k << " " << x << "," << y;
                        continue;
                    }
                    ++drawn;
                    // Hot: the bitmap itself. Normal: every channel at least as light, never white.
                    EXPECT_EQ(h, s | 0xFF000000u);
                    EXPECT_EQ(qAlpha(n), 255);
                    EXPECT_GE(qRed(n), qRed(s));
                    EXPECT_GE(qGreen(n), qGreen(s));
                    EXPECT_GE(qBlue(n), qBlue(s));
                    EXPECT_NE(n & 0xFFFFFF, 0xFFFFFFu);
                    if (Grey(n) > Grey(s)) ++lighter;
                    // Disabled: grey, lighter than the pixel's own grey, never white.
                    EXPECT_EQ(qAlpha(d), 255);
                    EXPECT_EQ(qRed(d), qGreen(d));
                    EXPECT_EQ(qGreen(d), qBlue(d));
                    EXPECT_GE(qRed(d), Grey(s));
                    EXPECT_NE(d & 0xFFFFFF, 0xFFFFFFu);
                }
        }
        EXPECT_GT(masked, 0);
        EXPECT_GT(drawn, 0);
        EXPECT_GT(lighter, drawn * 9 / 10);  // only near-white pixels cannot get lighter
        // Each button shows its image: resting lightened, hot under the mouse, greyed when disabled.
        int k = 0;
        for (int i = 0; i < bar.GetCount(); ++i) {
            QAction* a = bar.GetAction(i);
            if (!a) continue;
            EXPECT_EQ(a->icon().pixmap(32, 32, QIcon::Normal).toImage().convertToFormat(QImage::Format_ARGB32),
                      bar.GetNormalImages().GetImage(k));
            EXPECT_EQ(a->icon().pixmap(32, 32, QIcon::Active).toImage().convertToFormat(QImage::Format_ARGB32),
                      bar.GetHotImages().GetImage(k));
            EXPECT_EQ(a->icon().pixmap(32, 32, QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32),
                      bar.GetDisabledImages().GetImage(k));
            ++k;
        }
        EXPECT_EQ(k, c.images);
        EXPECT_EQ(Bar(bar)->iconSize(), QSize(32, 32));
    }
}

TEST(ToolBar24, TwoBitmapsTakeTheDisabledImagesUnchanged) {
    MainWindow mw;
    CToolBar24 bar;
    ASSERT_TRUE(bar.CreateEx(&mw.main, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, CRect(), 146));
    ASSERT_TRUE(bar.LoadToolBar(146));
    bar.SetFullColorImage(320, 321, kWhite);
    const QImage normalSrc = ResourceBitmap(320);
    const QImage disabledSrc = ResourceBitmap(321);
    ASSERT_EQ(bar.GetDisabledImages().GetImageCount(), 12);
    int compared = 0;
    for (int k = 0; k < 12; ++k) {
        const QImage d = bar.GetDisabledImages().GetImage(k);
        const QImage h = bar.GetHotImages().GetImage(k);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const QRgb s = disabledSrc.pixel(32 * k + x, y);
                EXPECT_EQ(d.pixel(x, y), (s & 0xFFFFFF) == 0xFFFFFF ? 0u : s | 0xFF000000u);
                const QRgb n = normalSrc.pixel(32 * k + x, y);
                EXPECT_EQ(h.pixel(x, y), (n & 0xFFFFFF) == 0xFFFFFF ? 0u : n | 0xFF000000u);
                ++compared;
            }
    }
    EXPECT_EQ(compared, 12 * 32 * 32);
    // A bitmap that does not exist leaves the lists empty and the bar usable.
    CToolBar24 other;
    ASSERT_TRUE(other.CreateEx(&mw.main, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, CRect(), 121));
    ASSERT_TRUE(other.LoadToolBar(121));
    other.SetFullColorImage(9999, kWhite);
    EXPECT_EQ(other.GetHotImages().GetImageCount(), 0);
    EXPECT_EQ(other.GetNormalImages().GetImageCount(), 0);
}

TEST(ToolBar24, PaintsItsSurfaceInTheButtonFaceAndDocksWhereItsStyleAllows) {
    MainWindow mw;
    CMyToolBar bar;
    ASSERT_TRUE(bar.CreateEx(&mw.main, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER, CRect(), 121));
    ASSERT_TRUE(bar.LoadToolBar(121));
    bar.SetFullColorImage(156, 163, kWhite);
    bar.EnableDocking(CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM);
    ASSERT_NE(bar.GetDockContext(), nullptr);
    QToolBar* tb = Bar(bar);
    EXPECT_EQ(tb->allowedAreas(), Qt::TopToolBarArea | Qt::BottomToolBarArea);
    EXPECT_TRUE(tb->isMovable());
    mw.main.ShowWindow(SW_SHOW);
    mw.main.RecalcLayout();
    const QImage shot = tb->grab().toImage();
    // Past the last button the bar shows its face colour.
    const QColor face = tb->palette().color(QPalette::Button);
    EXPECT_EQ(shot.pixelColor(shot.width() - 2, shot.height() / 2), face);
    QRect last = tb->actionGeometry(bar.GetAction(bar.GetCount() - 1));
    EXPECT_LT(last.right(), shot.width() - 2);

    // Docked, the bar keeps the main window's close box; floating, its own window has none.
    bar.DisableCloseButton();
    EXPECT_FALSE(tb->isWindow());
    mw.main.FloatControlBar(&bar, CPoint(100, 120));
    ASSERT_TRUE(bar.IsFloating());
    EXPECT_EQ(tb->pos(), QPoint(100, 120));
    bar.DisableCloseButton();
    EXPECT_FALSE(tb->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(bar.IsWindowVisible());

    // Dragged past the right edge of the screen, the floating bar keeps a part of itself on it.
    const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
    tb->move(screenWidth + 40, 120);
    EXPECT_EQ(tb->frameGeometry().left(), screenWidth - 10);
    EXPECT_EQ(tb->pos().y(), 120);
    tb->move(screenWidth - 200, 130);
    EXPECT_EQ(tb->pos(), QPoint(screenWidth - 200, 130));
}

TEST(ToolBar24, DockContextKeepsTheDragRectangleOnTheScreen) {
    struct Case {
        CRect in;
        int screen;
        CRect out;
    };
    for (const Case& c : {Case{CRect(100, 5, 140, 300), 800, CRect(100, 5, 140, 300)},
                          Case{CRect(790, 5, 830, 300), 800, CRect(790, 5, 830, 300)},
                          Case{CRect(791, 5, 831, 300), 800, CRect(790, 5, 830, 300)},
                          Case{CRect(2000, -3, 2032, 40), 1024, CRect(1014, -3, 1046, 40)}})
        EXPECT_EQ(MyDockContext::KeepOnScreen(c.in, c.screen), c.out) << c.in.left;
}
