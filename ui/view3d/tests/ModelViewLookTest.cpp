// What the user sees of the tool modes: the tool cursors (every id of the cursor table is a cursor of
// the library, drawn on a transparent ground with its hot spot on the drawing) and the prompt in the
// status bar of the window.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

#include <cstdlib>
#include <filesystem>

#include "platform/Resources.h"
#include "ViewWindow.h"

TEST(ModelViewLook, EveryToolCursorIsDrawnWithItsHotSpotOnTheDrawing) {
    const platform::ResourceModule* lumvane = platform::FindResourceModule("lumvane");
    ASSERT_NE(lumvane, nullptr);
    for (unsigned id : {102u, 105u, 106u, 107u, 108u, 109u, 110u, 112u, 115u, 225u, 255u, 298u, 320u}) {
        SCOPED_TRACE(id);
        const platform::ResFile* f = lumvane->FindFile(platform::ResFileKind::Cursor, id);
        ASSERT_NE(f, nullptr);
        QImage img;
        ASSERT_TRUE(img.loadFromData(f->bytes.data(), int(f->bytes.size())));
        ASSERT_EQ(img.size(), QSize(32, 32));
        ASSERT_TRUE(img.hasAlphaChannel());
        int opaque = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) opaque += qAlpha(img.pixel(x, y)) == 255;
        // A figure, not a filled square: between a tenth and two thirds of the square is drawn.
        EXPECT_GT(opaque, 32 * 32 / 10);
        EXPECT_LT(opaque, 32 * 32 * 2 / 3);
        // The point that acts lies on the drawing or its halo.
        EXPECT_EQ(qAlpha(img.pixel(f->hotX, f->hotY)), 255);
        EXPECT_NE(::LoadCursor(const_cast<platform::ResourceModule*>(lumvane), MAKEINTRESOURCE(id)), nullptr);
    }
}

TEST(ModelViewLook, ThePromptIsShownInTheFirstPaneOfTheStatusBar) {
    corvane::testing::ScopedHome home;
    viewtest::ViewWindow w;
    w.view->ToggleToolMode(TOOL_LINE);
    QWidget* frame = w.frame.GetSafeWidget();
    bool shown = false;
    for (QLabel* label : frame->findChildren<QLabel*>())
        shown = shown || label->text() == QString::fromUtf8("点击物体表面绘制线的第一个端点，或者右击结束绘制线的操作。");
    EXPECT_TRUE(shown);
    const QImage shot = frame->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    if (const char* dir = std::getenv("CORVANE_SHOTS")) shot.save(QString::fromUtf8(dir) + "/modelview_line_tool.png");
}
