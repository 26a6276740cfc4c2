// The text-label record (all three readers) and the texture-paint block (design and exchange forms).
// A label that reads must write and read back the same; a paint block that reads writes what reads
// back to the same bytes.
#include <cstdlib>

#include "core/pattern/C2DText.h"
#include "core/pattern/TexPaint.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/RecordFuzz.h"
#include "qorb/Scene.h"
#include "qorb/Texture.h"

using namespace qorb;

// Form extra bits: 0 label LoadWY, 1 label LoadV100_single, 2 paint LoadWY, 3 paint LoadKQ.
static void Seeds(corvane::fuzz::Seeds& out) {
    LOGFONTA f{};
    f.lfHeight = -12;
    f.lfCharSet = GB2312_CHARSET;
    C2DText::SetFaceName(f, "WenQuanYi Zen Hei");
    C2DText label("纸样A", Pnt3(1, 2, 0), f, 3, 0, 0, 45, 255);
    C3DScene scene;
    scene.CreateTexture();
    unsigned t = scene.CreateTexture();
    scene.GetTexture(int(t))->GetImage().SetSize(3, 2);
    TexPaint paint;
    paint.InitTexPaint(4, CPoint(48, 16));
    paint.m_ImageTextures[0] = int(t);
    for (int form = 0; form < 3; ++form) {
        const bool text = form == 1, sep = form == 2;
        CmemStream a, b;
        a.SetAsciiMode(text);
        b.SetAsciiMode(text);
        label.SaveV100(a);
        paint.SaveWY(b, scene);
        const std::string n = std::to_string(form);
        out.add("label." + n, corvane::fuzz::SeedOf(text, sep, a, 0));
        if (text) out.add("label_single." + n, corvane::fuzz::SeedOf(text, sep, a, 1));
        out.add("paint." + n, corvane::fuzz::SeedOf(text, sep, b, 2));
        out.add("paint_kq." + n, corvane::fuzz::SeedOf(text, sep, b, 3));
    }
}
CORVANE_FUZZ_SEEDS(Seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CmemStream s;
    corvane::fuzz::Form form;
    if (!corvane::fuzz::ReadForm(data, size, s, form)) return 0;
    // The binary design form is the one whose readers drop the separators.
    const bool binary = form.separators;
    switch (form.extra % 4) {
        case 0:
        case 1: {
            C2DText t;
            bool ok = form.extra % 4 == 0 ? t.LoadWY(s, 1.0f, "fuzz.wy", binary) : t.LoadV100_single(s, 1.0f);
            if (!ok) return 0;
            CmemStream out;
            out.SetAsciiMode(s.ascii());
            if (!t.SaveV100(out)) std::abort();
            C2DText back;
            if (!back.LoadWY(out, 1.0f, "fuzz.wy", !s.ascii()) || !(back.GetString() == t.GetString())) std::abort();
            break;
        }
        default: {
            C3DScene scene;
            scene.CreateTexture();
            TexPaint p;
            // The reader sets the stream's mode itself: text unless the binary flag is given.
            const bool asBinary = !form.text;
            bool ok = form.extra % 4 == 2 ? p.LoadWY(s, scene, 1, "fuzz.wy", asBinary)
                                          : p.LoadKQ(s, scene, 1, "fuzz.kq", asBinary);
            if (!ok) return 0;
            // Written in the design form, it reads back to the same bytes (images by one count).
            corvane::fuzz::CheckRoundTripWith(
                p, form.text, [&](const TexPaint& x, CmemStream& m) { return x.SaveWY(m, scene); },
                [&](TexPaint& x, CmemStream& m) { return x.LoadWY(m, scene, 1, "fuzz.wy", !form.text); });
            break;
        }
    }
    return 0;
}
