/*
 * Draws through an OpenGL surface in a view and through a device context that writes a PDF, then
 * checks the output itself. The GL test creates the surface with the initial update message,
 * clears it to a colour and reads the pixels back, before and after a resize. The PDF test needs
 * its calls in order: create the context, start the document, start and end each page, end the
 * document. Only then do pdfinfo and pdftotext examine the file. The last test makes calls on a
 * context without a device and expects each to report failure.
 */
#include "platform/ui/DC.h"
#include "platform/ui/Frame.h"
#include "platform/ui/GLSurface.h"

#include "UiTestSupport.h"
#include "testsupport/TestHome.h"

#include <GL/gl.h>
#include <QApplication>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <fstream>

namespace {

class GLTestView : public CView {
public:
    std::unique_ptr<platform::ui::IGLSurface> surface;
    float r = 0, g = 0, b = 0;
    int renders = 0;
    void OnInitialUpdate() override {
        // The callback holds a plain this pointer, so the surface must not outlive the view; as a
        // member it is destroyed with it.
        surface = platform::ui::CreateGLSurface(this, [this] { Draw(); });
    }
    void Render() {
        // GL calls act on the current context, so nothing is drawn without one. The swap comes
        // before the context is released.
        if (!surface || !surface->MakeCurrent()) return;
        Draw();
        surface->SwapBuffers();
        surface->DoneCurrent();
    }
    // Relies on its caller for an existing surface and a current context.
    void Draw() {
        ++renders;
        glViewport(0, 0, surface->Width(), surface->Height());
        glClearColor(r, g, b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    void OnSize(UINT, int cx, int cy) override {
        // A size that arrives before the initial update finds no surface yet, and an empty size is
        // ignored.
        if (surface && cx > 0 && cy > 0) surface->Resize(cx, cy);
    }
};

} // namespace

TEST(GLView, OffscreenViewDrawsAClearedColourThatReadsBack) {
    ASSERT_TRUE(platform::ui::UseOffscreenGL());
    CWnd host;
    ASSERT_TRUE(host.Create(nullptr, "host", WS_VISIBLE, CRect(0, 0, 64, 48), nullptr, 0));
    GLTestView view;
    ASSERT_TRUE(view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 64, 48), &host, AFX_IDW_PANE_FIRST));
    // SendMessage returns after the handler has run, so the surface can be checked on the next
    // line.
    view.SendMessage(WM_INITIALUPDATE);
    ASSERT_NE(view.surface, nullptr);
    EXPECT_TRUE(view.surface->IsOffscreen());
    EXPECT_NE(view.surface->DefaultFramebuffer(), 0u);
    view.r = 0.0f;
    view.g = 0.5f;
    view.b = 1.0f;
    view.Render();
    auto px = view.surface->ReadPixels();
    // Four bytes a pixel, red first: 64 * 48 * 4 = 12288. Green 0.5 is 127.5 of 255 and may round
    // either way, hence the tolerance of 1.
    ASSERT_EQ(px.size(), 64u * 48u * 4u);
    EXPECT_EQ(px[0], 0);
    EXPECT_NEAR(px[1], 128, 1);
    EXPECT_EQ(px[2], 255);
    EXPECT_EQ(px[3], 255);

    view.MoveWindow(0, 0, 32, 16);  // the surface follows the window's size
    view.r = 1.0f;
    view.g = view.b = 0.0f;
    view.Render();
    EXPECT_EQ(view.surface->Width(), 32);
    px = view.surface->ReadPixels();
    ASSERT_EQ(px.size(), 32u * 16u * 4u);
    // The red byte of the last pixel: (15 * 32 + 31) * 4 = 2044 of 2048 bytes, so the clear
    // reached the far corner at the new size.
    EXPECT_EQ(px[(15 * 32 + 31) * 4], 255);
}

TEST(Printing, PdfThroughTheDeviceContextHasTheExpectedPages) {
    corvane::testing::ScopedHome home;
    const std::string pdf = (home.path() / "job.pdf").string();
    CDC dc;
    ASSERT_TRUE(dc.CreatePdfDC(pdf.c_str()));
    EXPECT_GT(dc.GetDeviceCaps(HORZSIZE), 100);  // millimetres of the paper's printable area
    EXPECT_GT(dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(HORZSIZE));
    EXPECT_EQ(dc.GetDeviceCaps(TECHNOLOGY), DT_RASPRINTER);
    ASSERT_GT(dc.StartDoc("seams"), 0);
    CPen pen(PS_DASH, 0, RGB(255, 0, 0));
    CFont font;
    font.CreateFont(-120, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, FF_SWISS, "Arial");
    for (int page = 1; page <= 3; ++page) {
        ASSERT_GT(dc.StartPage(), 0);
        // RestoreDC undoes the origin, text mode and font of this page, so the font need not be
        // selected back by hand. Pen and font are declared outside the loop to outlive their
        // selection.
        const int save = dc.SaveDC();
        dc.SetViewportOrg(100, 100);
        CPen* old = dc.SelectObject(&pen);
        dc.SelectStockObject(NULL_BRUSH);
        dc.Rectangle(0, 0, 2000, 1000);
        dc.MoveTo(0, 0);
        dc.LineTo(2000, 1000);
        dc.SelectObject(old);
        dc.SelectObject(&font);
        dc.SetBkMode(TRANSPARENT);
        dc.TextOut(50, 1200, CString("Page ") + CString(std::to_string(page)));
        dc.RestoreDC(save);
        ASSERT_GT(dc.EndPage(), 0);
    }
    EXPECT_EQ(dc.StartPage() > 0 && dc.EndPage() > 0, true);  // a fourth, empty page
    ASSERT_GT(dc.EndDoc(), 0);
    EXPECT_EQ(dc.GetPageCount(), 4);
    EXPECT_LT(dc.EndDoc(), 0);  // once only

    std::string info;
    ASSERT_EQ(uitest::Run({"pdfinfo", pdf}, &info), 0) << info;
    const size_t at = info.find("Pages:");
    ASSERT_NE(at, std::string::npos) << info;
    // Skips the six characters of "Pages:"; stoi passes over the blanks that follow.
    EXPECT_EQ(std::stoi(info.substr(at + 6)), 4);
    std::string text;
    // Limited to page 2 and written to standard output, so finding "Page 2" shows that the text
    // landed on its own page.
    ASSERT_EQ(uitest::Run({"pdftotext", "-f", "2", "-l", "2", pdf, "-"}, &text), 0);
    EXPECT_NE(text.find("Page 2"), std::string::npos) << text;
}

TEST(Printing, BadUseFailsCleanly) {
    CDC dc;
    EXPECT_FALSE(dc.CreatePdfDC(""));
    EXPECT_LT(dc.StartDoc("x"), 0);  // no printer
    EXPECT_LT(dc.StartPage(), 0);
    EXPECT_FALSE(dc.LineTo(1, 1));
    EXPECT_FALSE(dc.RestoreDC(1));
}
