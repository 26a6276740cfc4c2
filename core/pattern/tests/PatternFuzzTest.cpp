// A short fixed-seed run of the fuzz target of the label and texture-paint readers: records our own
// writers made, then byte flips, insertions, deletions and cuts of them.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/pattern/C2DText.h"
#include "core/pattern/TexPaint.h"
#include "qorb/Scene.h"
#include "qorb/Stream.h"
#include "qorb/Texture.h"

// Feeds LLVMFuzzerTestOneInput with a selector byte followed by a record. Seeds writes one label
// and one paint setting in text and in binary mode and puts each record under two readers, which
// makes eight seeds. They run unchanged first, then 4000 edited copies follow; the generator's
// fixed seed makes the same choices in each run, so a failure can be repeated. No result is
// compared: the test passes if it reaches its end.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Input = std::vector<std::uint8_t>;

// Selector byte: bit 0 binary, bits 1-2 the reader (label, label with float position, paint, exchange).
Input Seed(std::uint8_t selector, const qorb::CmemStream& m) {
    Input in{selector};
    in.insert(in.end(), m.data(), m.data() + m.size());
    return in;
}

std::vector<Input> Seeds() {
    std::vector<Input> seeds;
    LOGFONTA f{};
    f.lfHeight = -12;
    f.lfCharSet = GB2312_CHARSET;
    qorb::C2DText::SetFaceName(f, "WenQuanYi Zen Hei");
    qorb::C2DText label("纸样A", qorb::Pnt3(1, 2, 0), f, 3, 0, 0, 45, 255);
    qorb::C3DScene scene;
    // Takes index 0, so that the paint's image below is a texture other than the scene's first.
    scene.CreateTexture();
    unsigned t = scene.CreateTexture();
    scene.GetTexture(int(t))->GetImage().SetSize(3, 2);
    qorb::TexPaint paint;
    paint.InitTexPaint(4, CPoint(48, 16));
    paint.m_ImageTextures[0] = int(t);
    for (bool binary : {false, true}) {
        qorb::CmemStream a, b;
        a.SetAsciiMode(!binary);
        b.SetAsciiMode(!binary);
        label.SaveV100(a);
        paint.SaveWY(b, scene);
        const std::uint8_t mode = binary ? 1 : 0;
        seeds.push_back(Seed(std::uint8_t(0 | mode), a));
        seeds.push_back(Seed(std::uint8_t(2 | mode), a));
        seeds.push_back(Seed(std::uint8_t(4 | mode), b));
        seeds.push_back(Seed(std::uint8_t(6 | mode), b));
    }
    return seeds;
}

}  // namespace

TEST(PatternRecordsFuzz, FixedSeedRun) {
    const std::vector<Input> seeds = Seeds();
    for (const Input& s : seeds) LLVMFuzzerTestOneInput(s.data(), s.size());
    std::mt19937 rng(20261217);
    for (int i = 0; i < 4000; ++i) {
        Input in = seeds[rng() % seeds.size()];
        const int edits = 1 + int(rng() % 4);
        for (int e = 0; e < edits && in.size() > 1; ++e) {
            // Position 0 is left out, so the selector and with it the reader and mode stay those
            // of the seed. With a single byte left the modulus would be 0, hence the loop's size
            // check.
            const std::size_t at = 1 + rng() % (in.size() - 1);
            switch (rng() % 5) {
                case 0: in[at] ^= std::uint8_t(1u << (rng() % 8)); break;
                case 1: in[at] = std::uint8_t(rng()); break;
                case 2: in.insert(in.begin() + long(at), std::uint8_t(rng())); break;
                case 3: in.erase(in.begin() + long(at)); break;
                // Keeps the first `at` bytes; as `at` is at least 1, the selector survives.
                case 4: in.resize(at); break;
            }
        }
        LLVMFuzzerTestOneInput(in.data(), in.size());
    }
    SUCCEED();
}
