// The small records of a piece: marks, 2D and 3D notches, button holes, 2D lines, traces, face
// points and pleats; bits 6-7 of the form byte and the next byte pick the record.
#include "core/piece/Annotations.h"
#include "core/piece/CWrinkle.h"
#include "core/piece/LineRecords.h"
#include "fuzz/RecordFuzz.h"

using namespace qorb;

// The trace record's readers are free functions; this gives them the member form.
struct Trace {
    _clineInformIn2D t;
    bool SaveV100(CStreamBaseO& os) const { return qorb::SaveV100(t, os); }
    bool Save(CStreamBaseO& os) const { return qorb::Save(t, os); }
    bool LoadWY(CStreamBaseI& is, float v, CString n, bool sep) { return qorb::LoadWY(t, is, v, n, sep); }
    bool LoadV100(CStreamBaseI& is, float v, CString n) { return qorb::LoadV100(t, is, v, n); }
    bool Load(CStreamBaseI& is) { return qorb::Load(t, is); }
};

// Every form of the record, with its kind in a second byte after the form byte.
template <class R>
void Add(corvane::fuzz::Seeds& out, int kind, const R& r) {
    for (int form = 0; form < 5; ++form) {
        const bool older = form >= 3, text = form == 1 || form == 4, sep = form == 2;
        qorb::CmemStream m;
        m.SetAsciiMode(text);
        if (older) {
            if constexpr (requires { r.Save(m); }) r.Save(m);
            else continue;
        } else {
            r.SaveV100(m);
        }
        std::string seed = corvane::fuzz::SeedOf(text, sep, m, older ? 2 : 0);
        seed.insert(seed.begin() + 1, char(kind));
        out.add("kind" + std::to_string(kind) + "." + std::to_string(form), seed);
    }
}

static void Seeds(corvane::fuzz::Seeds& out) {
    CMarkPoint mark;
    Add(out, 0, mark);
    Add(out, 1, CNotch2D());
    _ButtonHole hole;
    hole.count = 3;
    Add(out, 2, hole);
    Add(out, 3, CNotch3D());
    CLineArray2D line;
    line.segments.push_back(Pnt4(0, 0, 10, 0));
    line.segments.push_back(Pnt4(10, 0, 10, 10));
    line.divisions = 3;
    line.ComputeEvenDividedPoints();
    Add(out, 4, line);
    Add(out, 5, Trace());
    Add(out, 6, _FacePointInfo());
    CWrinkle w;
    w.UpdateParaLine();
    Add(out, 7, w);
}
CORVANE_FUZZ_SEEDS(Seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // Form byte, kind byte, record: the kind byte is taken out before the record is read.
    std::string in(reinterpret_cast<const char*>(data), size);
    int kind = static_cast<unsigned char>(in[1]) % 8;
    in.erase(1, 1);
    const auto* d = reinterpret_cast<const std::uint8_t*>(in.data());
    switch (kind) {
        case 0: { CMarkPoint r; corvane::fuzz::FuzzRecord(r, d, in.size()); break; }
        case 1: { CNotch2D r; corvane::fuzz::FuzzRecord(r, d, in.size()); break; }
        case 2: { _ButtonHole r; corvane::fuzz::FuzzRecord(r, d, in.size()); break; }
        case 3: { CNotch3D r; corvane::fuzz::FuzzRecord(r, d, in.size()); break; }
        case 4: {
            CLineArray2D r;
            if (corvane::fuzz::FuzzRecord(r, d, in.size())) r.ComputeEvenDividedPoints();
            break;
        }
        case 5: { Trace r; corvane::fuzz::FuzzRecord(r, d, in.size()); break; }
        case 6: { _FacePointInfo r; corvane::fuzz::FuzzRecord(r, d, in.size()); break; }
        default: {
            CWrinkle r;
            try {
                if (corvane::fuzz::FuzzRecord(r, d, in.size())) r.UpdateParaLine();
            } catch (const IOException&) {
            }
            break;
        }
    }
    return 0;
}
