// The pattern piece record, both readers. A piece that reads must write and read back the same bytes.
#include <cstdlib>
#include <string>

#include "core/pattern/CPattern.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/StreamInput.h"
#include "qorb/Stream.h"

using namespace qorb;

using corvane::fuzz::BytesOf;

// Form extra bits: 0 LoadWY, 1 LoadV100.
static void Seeds(corvane::fuzz::Seeds& out) {
    // The piece gets at least one entry in each list touched here, so the seeds carry nested
    // records and not just counts.
    CPattern p;
    p.m_MeshId = 2;
    CSpline s;
    s.AddCtrlPt(Pnt3(0, 0, 0));
    s.AddCtrlPt(Pnt3(5, 0, 0));
    s.AddCtrlPt(Pnt3(0, 5, 0));
    p.m_SplineVarray.push_back(s);
    CLineArray2D l;
    l.segments.push_back(Pnt4(0, 0, 5, 0));
    l.segments.push_back(Pnt4(5, 0, 0, 5));
    p.m_LineArr.push_back(l);
    p.m_SeamBoundSpls.push_back(ExSpline(s));
    p.m_SeamLines2D.push_back(l);
    p.m_SplBoundFlags.push_back(true);
    p.m_LocPts[1] = Pnt3(5, 0, 0);
    p.m_LocFaceId = 0;
    _ButtonHole b;
    b.kind = 1;
    b.count = 2;
    p.m_ButtonHoles.push_back(b);
    // Forms 0 and 2 both save in binary mode; their seeds differ in the form byte, 0 against 2.
    for (int form = 0; form < 3; ++form) {
        const bool text = form == 1, sep = form == 2;
        CmemStream a;
        a.SetAsciiMode(text);
        p.Save(a);
        out.add("pattern." + std::to_string(form), corvane::fuzz::SeedOf(text, sep, a, 0));
        // The same saved bytes are offered to the other reader by setting extra to 1, which makes
        // the form byte 4 or 6.
        if (!text) out.add("pattern_v100." + std::to_string(form), corvane::fuzz::SeedOf(text, sep, a, 1));
    }
}
CORVANE_FUZZ_SEEDS(Seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CmemStream s;
    corvane::fuzz::Form form;
    if (!corvane::fuzz::ReadForm(data, size, s, form)) return 0;
    const bool binary = form.separators;
    CPattern p;
    // Only the lowest extra bit, bit 2 of the form byte, picks the reader: byte 4 gives extra 1
    // and so LoadV100.
    if (form.extra % 2 == 0) {
        if (!p.LoadWY(s, 1.0f, ".wy", binary)) return 0;
    } else {
        if (!p.LoadV100(s, 1.0f, ".wy")) return 0;
    }
    // These run before the first save, so the round trip compares the piece as they leave it, not
    // as it was read.
    p.CalBox();
    p.Calculate2DBaryCoordinate();
    p.Rotate(0.5, Pnt3(1, 1, 0));
    p.Calculate2DCoordinate();
    CmemStream a;
    a.SetAsciiMode(s.ascii());
    p.Save(a);
    const std::string first = BytesOf(a);
    CPattern back;
    // A piece this program has just written must load, so a refusal here aborts, while a refusal
    // of the fuzz input above just returns.
    if (!back.LoadWY(a, 1.0f, ".wy", !s.ascii())) std::abort();
    CmemStream b;
    b.SetAsciiMode(s.ascii());
    back.Save(b);
    if (BytesOf(b) != first) std::abort();
    return 0;
}
