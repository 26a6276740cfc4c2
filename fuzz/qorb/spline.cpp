// The spline records (design form with and without separators, the older form), then the curve's
// lengths: a loaded spline must measure in bounded time.
#include "fuzz/FuzzSupport.h"
#include "fuzz/StreamInput.h"
#include "qorb/Spline.h"

using namespace qorb;

// Builds one small curve whose points zigzag in y: i = 3 gives (30, 7.5, 1.5). The set tangent,
// the non-ASCII name and the seam width give the saved record more to carry than bare points.
static CSpline Sample(unsigned mode) {
    CSpline s;
    s.ChangeMode(mode);
    for (int i = 0; i < 5; ++i) s.AddCtrlPt(Pnt3(i * 10.0, (i % 2) * 7.5, i * 0.5));
    s.SetTangentOfCtrlPnt(1, Pnt3(0, 1, 0));
    s.SetName("领口");
    s.m_dStartSeamWidth = 5;
    return s;
}

static void Seeds(corvane::fuzz::Seeds& out) {
    for (unsigned mode : {0u, 1u, 4u}) {
        CSpline s = Sample(mode);
        for (int form = 0; form < 3; ++form) {
            // Form 0 sets neither flag, form 1 only text and form 2 only sep.
            bool text = form == 1, sep = form == 2;
            CmemStream m;
            m.SetAsciiMode(text);
            s.SaveV100(m);
            out.add("v100." + std::to_string(mode) + "." + std::to_string(form), corvane::fuzz::SeedOf(text, sep, m));
        }
        CmemStream old;
        s.Save(old);
        // The last argument, 1, sets the bit that sends this seed to Load instead of LoadWY.
        out.add("old." + std::to_string(mode), corvane::fuzz::SeedOf(false, false, old, 1));
    }
}
CORVANE_FUZZ_SEEDS(Seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CmemStream s;
    corvane::fuzz::Form form;
    if (!corvane::fuzz::ReadForm(data, size, s, form)) return 0;
    CSpline sp;
    try {
        // Load is tried only for binary input with bit 0 of extra set. Text input goes to LoadWY
        // whatever that bit says.
        bool ok = (form.extra & 1) && !form.text ? sp.Load(s) : sp.LoadWY(s, 3.0f, CString("fuzz.wy"), form.separators);
        if (!ok) return 0;
    } catch (const IOException&) {
        return 0;
    }
    double total = sp.GetTotalLength();
    sp.GetPointByLength(total / 3);
    // Segment 0 exists only when the count is above zero, and a loaded record may yield none.
    if (sp.GetSegmentCount() > 0) sp.GetPoint(0, 0.5);
    return 0;
}
