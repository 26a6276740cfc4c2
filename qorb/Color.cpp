#include "qorb/Color.h"

#include <cmath>

namespace qorb {

namespace {
// The original's single-precision constants, as doubles.
constexpr double kInv255 = 0.003921568859368563;
constexpr double kWr = 0.29899999499320984;
constexpr double kWg = 0.5870000123977661;
constexpr double kWb = 0.11400000005960464;
constexpr double kU = 0.492000013589859;
constexpr double kV = 0.8769999742507935;
constexpr double kInvU = 2.032520294189453;
constexpr double kInvV = 1.1402509212493896;
constexpr double kInvG = 1.7035775184631348;

// Clamps to [0, 255] and truncates toward zero; not-a-number gives 0.
unsigned char ToByte(double v) {
    if (v > 255) return 255;
    if (v > 0) return static_cast<unsigned char>(v);
    return 0;
}
} // namespace

void CiColor::HSV(double& h, double& s, double& v) const {
    double r = c[2], g = c[1], b = c[0];
    double mx = r > g ? r : g;
    if (b > mx) mx = b;
    double mn = r < g ? r : g;
    if (b < mn) mn = b;
    v = mx * kInv255;
    double delta = mx - mn;
    s = delta / mx;
    if (s == 0) delta = 1;
    h = 0;
    if (mx == r) h = (g - b) / delta;
    if (mx == g) h = (b - r) / delta + 2;
    if (mx == b) h = (r - g) / delta + 4;
    h *= 60;
    if (h < 0) h += 360;
}

void CiColor::YUV(double& y, double& u, double& v) const {
    double r = c[2], g = c[1], b = c[0];
    y = kWr * r + kWg * g + kWb * b;
    u = (b - y) * kU + 128;
    v = (r - y) * kV + 128;
}

void CiColor::FromYUV(double y, double u, double v) {
    double b = (u - 128) * kInvU + y;
    double r = (v - 128) * kInvV + y;
    double g = (y - kWr * r - kWb * b) * kInvG;
    Set(ToByte(r), ToByte(g), ToByte(b), 255);
}

void CfColor::ConvertToColorI(CiColor& out) const {
    float sum = c[0] + c[1] + c[2];
    // A zero or negative sum gives out-of-range ratios; they clamp instead of overflowing the byte.
    for (int i = 0; i < 3; ++i) out[i] = ToByte(c[i] / sum * 255.0f);
}

} // namespace qorb
