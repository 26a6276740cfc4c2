// libFuzzer target: the text-label and texture-paint readers over any bytes. The first byte picks the
// reader and the mode; the rest is the stream. A record that reads must write and read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/pattern/C2DText.h"
#include "core/pattern/TexPaint.h"
#include "qorb/Scene.h"
#include "qorb/Stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool binary = (data[0] & 1) != 0;
    const int reader = (data[0] >> 1) % 4;
    qorb::CmemStream in;
    in.SetAsciiMode(!binary);
    in.write(data + 1, unsigned(size - 1));
    if (reader < 2) {
        qorb::C2DText t;
        bool ok = reader == 0 ? t.LoadWY(in, 1.0f, "", binary) : t.LoadV100_single(in, 1.0f);
        if (ok) {
            qorb::CmemStream out;
            out.SetAsciiMode(!binary);
            if (!t.SaveV100(out)) std::abort();
            qorb::C2DText back;
            if (!back.LoadWY(out, 1.0f, "", binary)) std::abort();
            if (!(back.GetString() == t.GetString())) std::abort();
        }
    } else {
        qorb::C3DScene scene;
        scene.CreateTexture();
        qorb::TexPaint p;
        bool ok = reader == 2 ? p.LoadWY(in, scene, 1, "", binary) : p.LoadKQ(in, scene, 1, "", binary);
        if (ok) {
            qorb::CmemStream out;
            out.SetAsciiMode(!binary);
            p.SaveWY(out, scene);
        }
    }
    return 0;
}
