// The cut line's records in every form and version.
#include "core/lines/C3DLine.h"
#include "fuzz/RecordFuzz.h"

using namespace qorb;

C3DLine Sample() {
    C3DLine l;
    l.cpt[0] = Pnt3(0, 0, 0);
    l.cpt[1] = Pnt3(1, 1, 0);
    l.cf[0] = 0;
    l.cf[1] = 1;
    l.edges.push_back(2);
    // The point lies halfway between the two ends, (0,0,0) and (1,1,0), and its weights below add
    // up to 1.
    l.ipts.push_back(Pnt3(0.5, 0.5, 0));
    l.iptBary.push_back(Pnt3(0.5, 0.5, 0));
    l.ifs.push_back(1);
    l.interp.push_back(Pnt3(0.25, 0.25, 0));
    l.type = 0;
    l.lpid = 3;
    return l;
}

static void Seeds(corvane::fuzz::Seeds& out) {
    // The two name prefixes must differ, since RecordSeeds builds file names from them and a
    // repeated name would overwrite the earlier seed.
    corvane::fuzz::RecordSeeds(out, "empty", C3DLine());
    corvane::fuzz::RecordSeeds(out, "line", Sample());
}
CORVANE_FUZZ_SEEDS(Seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    C3DLine l;
    corvane::fuzz::FuzzRecord(l, data, size);
    return 0;
}
