// The surface spline's records: the design form per version, the older form and both template forms.
#include "core/lines/C3DSpline.h"
#include "fuzz/RecordFuzz.h"

using namespace qorb;

static void Seeds(corvane::fuzz::Seeds& out) {
    cvector<Pnt3> pts;
    for (Pnt3 p : {Pnt3(0, 0, 0), Pnt3(1, 0.5, 0), Pnt3(2, 0, 0.25)}) pts.push_back(p);
    // One face id per control point, in the same order.
    cvector<int> faces;
    for (int f : {3, 4, 5}) faces.push_back(f);
    C3DSpline s(pts, faces, 2, false);
    // Three divisions go with the two inner points added below.
    s.m_nDivCount = 3;
    s.m_DivPts.push_back(Pnt3(0.5, 0.1, 0));
    s.m_DivPts.push_back(Pnt3(1.5, 0.2, 0));
    corvane::fuzz::RecordSeeds(out, "spline", s);
    for (bool text : {false, true}) {
        CmemStream m;
        m.SetAsciiMode(text);
        s.SaveSplTp(m);
        out.add(std::string("template.") + (text ? "text" : "bin"), corvane::fuzz::SeedOf(text, false, m, 0x30));
    }
}
CORVANE_FUZZ_SEEDS(Seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    C3DSpline sp;
    // Bytes 0x30 to 0x3F use LoadSplTp and 0x40 upwards LoadForTp_B. FuzzRecord therefore sees
    // only bytes below 0x30, so its version bits never select 2.0 here.
    if (size > 0 && (data[0] >> 4) >= 3) {  // the template forms
        CmemStream s;
        corvane::fuzz::Form form;
        corvane::fuzz::ReadForm(data, size, s, form);
        bool ok = false;
        try {
            ok = (data[0] >> 4) == 3 ? sp.LoadSplTp(s) : sp.LoadForTp_B(s);
        } catch (const IOException&) {
        }
        // Only the LoadSplTp form is paired with SaveSplTp and checked by writing it back.
        if (ok && (data[0] >> 4) == 3)
            corvane::fuzz::CheckRoundTripWith(
                sp, form.text, [](const C3DSpline& x, CmemStream& m) { return x.SaveSplTp(m); },
                [](C3DSpline& x, CmemStream& m) { return x.LoadSplTp(m); });
    } else if (!corvane::fuzz::FuzzRecord(sp, data, size)) {
        return 0;
    }
    // Template input reaches these calls even when its read returned false or threw; a design or
    // older record gets here only if it was read.
    sp.ComputeEvenDividedPoints();
    sp.GetTotalLength();
    return 0;
}
