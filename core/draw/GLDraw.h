#pragma once
// Small OpenGL drawing helpers for the views (a current context is expected) and the
// hue-lightness-saturation to RGB conversion. They change no state beyond what each one says.
#include "qorb/Pnt.h"

// One GL_LINES primitive from a to b.
void DrawLine(const qorb::Pnt3& a, const qorb::Pnt3& b);
// The same with z = 0.
void DrawLine(const qorb::Pnt2& a, const qorb::Pnt2& b);
// A filled, smoothly shaded GLU sphere at p (15 slices, 15 stacks); the model-view matrix is kept.
void DrawPoint(const qorb::Pnt3& p, double radius);
// As DrawPoint with 20 slices and 20 stacks.
void DrawOnePt(const qorb::Pnt3& p, double radius);
// A square outline of half-width half around (c.x, c.y) at z = 50, drawn with line width 1; the line
// width in force before is restored. c.z is not used.
void DrawRect(const qorb::Pnt3& c, double half);

// Channel value of the HLS model (Foley and van Dam); hue in degrees, wrapped once into [0, 360).
float Value(float lo, float hi, float hue);
// Hue in degrees, lightness and saturation in [0, 1]; writes r, g, b in [0, 1]. Zero saturation is
// grey (l, l, l) whatever the hue.
void ConvertHLS2RGB(float h, float l, float s, float* r, float* g, float* b);
