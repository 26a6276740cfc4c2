#pragma once
// The current OpenGL colour from a Windows colour value (0x00BBGGRR).
#include <GL/gl.h>

inline void GlColour(unsigned long c) {
    glColor3d((c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
}
