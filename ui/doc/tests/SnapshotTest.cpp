// Snapshots of an offscreen view read back by PIL at the view's size.
#include "ui/doc/Snapshot.h"

#include "PrintTestSupport.h"
#include "platform/OffscreenGL.h"
#include "testsupport/TestHome.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace {

// "<width> <height> <r> <g> <b> <r> <g> <b>": the size and the pixels at (20, 60) and (140, 60).
std::string ReadWithPil(const std::string& path) {
    std::string out;
    const char* script =
        "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1]).convert('RGB')\n"
        "print(im.size[0], im.size[1], *im.getpixel((20, 60)), *im.getpixel((140, 60)))\n";
    if (printtest::Run({"/usr/bin/python3", "-c", script, path}, &out) != 0) return "unreadable";
    return out;
}

} // namespace

TEST(Snapshot, FourFormatsAtTheViewsSizeAndUnknownExtensionsBecomePng) {
    platform::OffscreenGL gl(160, 120);
    ASSERT_TRUE(gl.IsValid()) << gl.Error();
    ASSERT_TRUE(gl.MakeCurrent());
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1, 0, 0);
    glBegin(GL_QUADS);  // the left half red
    glVertex2f(-1, -1);
    glVertex2f(0, -1);
    glVertex2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
    glFinish();

    corvane::testing::ScopedHome home;
    for (const char* name : {"view.jpg", "view.BMP", "view.png", "view.tga", "view.xyz"}) {
        SCOPED_TRACE(name);
        const std::string path = (home.path() / name).string();
        std::string written;
        ASSERT_TRUE(SaveSnapshotOfCurrentContext(160, 120, path, &written));
        EXPECT_EQ(written, std::string(name) == "view.xyz" ? path + ".png" : path);
        std::istringstream got(ReadWithPil(written));
        int w = 0, h = 0, l[3] = {}, r[3] = {};
        got >> w >> h >> l[0] >> l[1] >> l[2] >> r[0] >> r[1] >> r[2];
        EXPECT_EQ(w, 160);
        EXPECT_EQ(h, 120);
        EXPECT_GT(l[0], 200);  // red on the left (JPEG within its loss)
        EXPECT_LT(l[2], 60);
        EXPECT_GT(r[2], 200);  // blue on the right
        EXPECT_LT(r[0], 60);
    }
    EXPECT_FALSE(SaveSnapshotPixels({}, 0, 0, (home.path() / "empty.png").string()));
    EXPECT_FALSE(SaveSnapshotOfCurrentContext(160, 120, (home.path() / "no such folder" / "v.png").string()));
}
