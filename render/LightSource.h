#pragma once
// One OpenGL light of a view, as the light settings dialog edits it.
#include "platform/CString.h"
#include "platform/WinTypes.h"

struct _LightSource {
    CString name = "light";
    COLORREF ambient = RGB(128, 255, 128);
    COLORREF diffuse = RGB(255, 128, 255);
    COLORREF specular = RGB(255, 255, 255);
    double position[3] = {0, 1000, 1000};
    bool enabled = true;
    float cutoff = 180.0f;
};
