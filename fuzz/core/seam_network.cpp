// The seam network's records (the network with its lines and links, and the feature-line list).
#include "core/lines/CSeamLine.h"
#include "fuzz/RecordFuzz.h"

using namespace qorb;

// The id shifts only the end points: 0 gives (0,0,0) to (1,1,0), and 1 gives (1,0,0) to (2,1,0).
C3DLine SampleLine(int id) {
    C3DLine l;
    l.cpt[0] = Pnt3(id, 0, 0);
    l.cpt[1] = Pnt3(id + 1, 1, 0);
    l.cf[0] = 0;
    l.cf[1] = 1;
    l.edges.push_back(2);
    l.ipts.push_back(Pnt3(0.5, 0.5, 0));
    l.ifs.push_back(1);
    l.type = 0;
    return l;
}

static void Seeds(corvane::fuzz::Seeds& out) {
    CSeamLine net;
    corvane::fuzz::RecordSeeds(out, "empty", net);
    net.AddCLine(SampleLine(0));
    net.AddCLine(SampleLine(1));
    corvane::fuzz::RecordSeeds(out, "two", net);
    for (bool text : {false, true}) {
        CmemStream m;
        m.SetAsciiMode(text);
        net.SaveFeatureLines(m);
        out.add(std::string("features.") + (text ? "text" : "bin"), corvane::fuzz::SeedOf(text, false, m, 0x30));
    }
}
CORVANE_FUZZ_SEEDS(Seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CSeamLine net;
    // Form bytes 0x30 to 0x3F come here. A byte such as 0x70 has the same bits 4-5 but goes to
    // FuzzRecord, where they select version 2.0.
    if (size > 0 && (data[0] >> 4) == 3) {  // the feature-line list
        CmemStream s;
        corvane::fuzz::Form form;
        // The result can be ignored, as ReadForm fails only on empty input and size was checked
        // above.
        corvane::fuzz::ReadForm(data, size, s, form);
        bool ok = false;
        try {
            ok = net.LoadFeatureLines(s);
        } catch (const IOException&) {
        }
        // ok stays false after an exception, so a half-read network never enters the round trip,
        // where a mismatch would abort.
        if (ok)
            corvane::fuzz::CheckRoundTripWith(
                net, form.text, [](const CSeamLine& n, CmemStream& m) { return n.SaveFeatureLines(m); },
                [](CSeamLine& n, CmemStream& m) { return n.LoadFeatureLines(m); });
        return 0;
    }
    corvane::fuzz::FuzzRecord(net, data, size);
    return 0;
}
