#pragma once
// Colour value types: CiColor, one 32-bit word 0xAARRGGBB whose bytes in memory are blue, green,
// red, alpha (the pixel of every image and texture, uploaded as BGRA); CfColor, four floats.
// Neither has a default value.
#include <cstdint>

namespace qorb {

class CiColor {
public:
    CiColor() = default;
    CiColor(unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha) {
        Set(red, green, blue, alpha);
    }
    // The word as 0xAARRGGBB; only its low 32 bits count.
    CiColor(unsigned long word) { SetWord(static_cast<uint32_t>(word)); }

    void Set(unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha) {
        c[0] = blue; c[1] = green; c[2] = red; c[3] = alpha;
    }

    operator unsigned long() const { return Word(); }

    // Byte i of the word: 0 blue, 1 green, 2 red, 3 alpha.
    unsigned char& operator[](int i) { return c[i]; }
    const unsigned char& operator[](int i) const { return c[i]; }

    bool IsBlack() const { return c[0] == 0 && c[1] == 0 && c[2] == 0; }
    bool IsWhite() const { return c[0] == 255 && c[1] == 255 && c[2] == 255; }
    bool IsTrans() const { return c[3] == 0; }

    void InvertRGB() { SetWord(Word() ^ 0x00FFFFFFu); }
    CiColor GetInvertRGB() const { CiColor r(*this); r.InvertRGB(); return r; }

    // Hue in degrees [0, 360), saturation and value in [0, 1]. Grey gives hue 240 and saturation
    // 0; black gives hue and saturation that are not numbers.
    void HSV(double& h, double& s, double& v) const;
    void YUV(double& y, double& u, double& v) const;
    // Channels clamped to [0, 255] and truncated; alpha becomes 255.
    void FromYUV(double y, double u, double v);

private:
    uint32_t Word() const {
        return uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16 | uint32_t(c[3]) << 24;
    }
    void SetWord(uint32_t w) {
        c[0] = uint8_t(w); c[1] = uint8_t(w >> 8); c[2] = uint8_t(w >> 16); c[3] = uint8_t(w >> 24);
    }

    unsigned char c[4];
};

static_assert(sizeof(CiColor) == 4);

class CfColor {
public:
    CfColor() = default;
    CfColor(float c0, float c1, float c2, float c3) { Set(c0, c1, c2, c3); }

    void Set(float c0, float c1, float c2, float c3) { c[0] = c0; c[1] = c1; c[2] = c2; c[3] = c3; }

    float& operator[](int i) { return c[i]; }
    const float& operator[](int i) const { return c[i]; }

    // Bytes 0..2 of the target get components 0..2 normalised by their sum, times 255; byte 3 is
    // left alone. So (0.5, 0.5, 0) and (1, 1, 0) give the same bytes.
    void ConvertToColorI(CiColor& out) const;

private:
    float c[4];
};

static_assert(sizeof(CfColor) == 16);

} // namespace qorb
