// The direction arrows: the arrow line's records and the piece's older arrow block (binary, as the
// older form is written); what reads writes the same bytes after a second read.
#include "core/lines/CGline.h"
#include "core/piece/CToyMesh.h"
#include "fuzz/RecordFuzz.h"

using namespace qorb;

static void Seeds(corvane::fuzz::Seeds& out) {
    CGline g;
    corvane::fuzz::RecordSeeds(out, "empty", g);
    g.partPts[0].push_back(Pnt3(0, 0, 0));
    g.partPts[0].push_back(Pnt3(1, 0, 0));
    g.partFaces[0].push_back(0);
    g.partBary[1].push_back(Pnt3(0.2, 0.3, 0.5));
    corvane::fuzz::RecordSeeds(out, "arrow", g);
}
CORVANE_FUZZ_SEEDS(Seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 0 && (data[0] >> 4) == 3) {  // the older arrow block of a piece
        CmemStream s;
        corvane::fuzz::Form form;
        corvane::fuzz::ReadForm(data, size, s, form);
        CToyMesh piece;
        bool ok = false;
        try {
            ok = piece.LoadArrow(s);
        } catch (const IOException&) {
        }
        if (ok)
            corvane::fuzz::CheckRoundTripWith(
                piece, false, [](const CToyMesh& p, CmemStream& m) { return p.SaveArrow(m) || p.m_Arrows.empty(); },
                [](CToyMesh& p, CmemStream& m) {
                    // "END!" (no arrows) is a whole block too.
                    return p.LoadArrow(m) || !p.IsRecordDamaged();
                });
        return 0;
    }
    CGline g;
    corvane::fuzz::FuzzRecord(g, data, size);
    return 0;
}
