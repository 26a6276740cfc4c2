// The pencil (freehand) line's records.
#include "core/lines/CFreehandLine.h"
#include "fuzz/RecordFuzz.h"

using namespace qorb;

static void Seeds(corvane::fuzz::Seeds& out) {
    CFreehandLine l;
    // Has to come before the loop, because the same object is filled afterwards for the second set
    // of seeds.
    corvane::fuzz::RecordSeeds(out, "empty", l);
    // The four lists grow together and stay equally long; the last pass adds (2,4,0), (2,0,2),
    // face 2 and edge -1.
    for (int i = 0; i < 3; ++i) {
        l.pts2D.push_back(Pnt3(i, i * 2, 0));
        l.pts3D.push_back(Pnt3(i, 0, i));
        l.faceIds.push_back(i);
        l.edgeIds.push_back(-1);
    }
    corvane::fuzz::RecordSeeds(out, "line", l);
}
CORVANE_FUZZ_SEEDS(Seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CFreehandLine l;
    corvane::fuzz::FuzzRecord(l, data, size);
    return 0;
}
