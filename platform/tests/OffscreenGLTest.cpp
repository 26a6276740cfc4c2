#include "platform/OffscreenGL.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cstring>

using platform::OffscreenGL;

TEST(OffscreenGL, CompatibilityContextClearsAndReadsBackTopRowFirst) {
    OffscreenGL gl(40, 30);
    ASSERT_TRUE(gl.IsValid()) << gl.Error();
    ASSERT_TRUE(gl.IsCurrent());
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    EXPECT_NE(std::strstr(version, "Compatibility"), nullptr) << version;

    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Immediate mode: a green quad over the top half (y > 0 in normalised coordinates).
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(0, 1, 0);
    glBegin(GL_QUADS);
    glVertex2f(-1, 0);
    glVertex2f(1, 0);
    glVertex2f(1, 1);
    glVertex2f(-1, 1);
    glEnd();

    auto px = gl.ReadPixels();
    ASSERT_EQ(px.size(), 40u * 30u * 4u);
    auto at = [&](int x, int y) { return px.data() + (y * 40 + x) * 4; };
    EXPECT_EQ(at(5, 2)[0], 0);     // top row: green
    EXPECT_EQ(at(5, 2)[1], 255);
    EXPECT_EQ(at(5, 27)[0], 255);  // bottom row: the red clear colour
    EXPECT_EQ(at(5, 27)[1], 0);
    EXPECT_EQ(at(5, 27)[3], 255);
    EXPECT_EQ(gl.PixelAt(5, 2), 0x00FF00FFu);
    EXPECT_EQ(gl.PixelAt(5, 27), 0xFF0000FFu);
    EXPECT_EQ(gl.PixelAt(40, 0), 0u);  // outside
}

TEST(OffscreenGL, SelectionBufferPickingWithGluPickMatrix) {
    OffscreenGL gl(100, 100);
    ASSERT_TRUE(gl.IsValid()) << gl.Error();
    GLuint buffer[64] = {};
    glSelectBuffer(64, buffer);
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(0);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    ASSERT_EQ(viewport[2], 100);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPickMatrix(75, 50, 3, 3, viewport);  // right half
    gluOrtho2D(-1, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glLoadName(7);
    glRectf(-1, -1, 0, 1);  // left half
    glLoadName(9);
    glRectf(0, -1, 1, 1);   // right half
    const GLint hits = glRenderMode(GL_RENDER);
    ASSERT_EQ(hits, 1);
    EXPECT_EQ(buffer[0], 1u);  // one name on the stack
    EXPECT_EQ(buffer[3], 9u);
}

TEST(OffscreenGL, ResizeAndSharedContextsAndBadSizes) {
    OffscreenGL a(16, 16);
    ASSERT_TRUE(a.IsValid()) << a.Error();
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glClearColor(0, 0, 1, 1);
    glEndList();

    OffscreenGL b(8, 8, &a);
    ASSERT_TRUE(b.IsValid()) << b.Error();
    ASSERT_TRUE(b.MakeCurrent());
    EXPECT_TRUE(glIsList(list));  // one share group
    glCallList(list);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(b.PixelAt(7, 7), 0x0000FFFFu);
    EXPECT_FALSE(a.IsCurrent());

    ASSERT_TRUE(b.Resize(20, 10));
    EXPECT_EQ(b.Width(), 20);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 20);
    EXPECT_EQ(viewport[3], 10);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(b.ReadPixels().size(), 20u * 10u * 4u);
    EXPECT_EQ(b.PixelAt(19, 9), 0xFFFFFFFFu);
    EXPECT_FALSE(b.Resize(0, 5));
    EXPECT_EQ(b.Width(), 20);
    b.DoneCurrent();
    EXPECT_FALSE(b.IsCurrent());

    OffscreenGL bad(0, 10);
    EXPECT_FALSE(bad.IsValid());
    EXPECT_FALSE(bad.Error().empty());
    EXPECT_TRUE(bad.ReadPixels().empty());
    EXPECT_FALSE(bad.MakeCurrent());
}
