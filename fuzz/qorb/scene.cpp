// The exchange scene's node tree: names, matrices, key controllers and children, with and without
// separators, then the matrices of the whole tree.
#include "fuzz/FuzzSupport.h"
#include "fuzz/StreamInput.h"
#include "qorb/Scene.h"

using namespace qorb;

// One node as the exchange scene stores it; sep adds the separator after every value.
static void Node(CmemStream& m, bool sep, const char* name, double tx, unsigned long children, bool keys) {
    auto gap = [&m, sep]() { if (sep) m << ' '; };
    m << String(name);
    gap();
    for (int i = 0; i < 16; ++i) {
        m << (i % 5 == 0 ? 1.0 : (i == 12 ? tx : 0.0));
        gap();
    }
    for (int track = 0; track < 3; ++track) {
        unsigned long n = keys && track == 0 ? 1 : 0;
        m << n;
        gap();
        for (unsigned long k = 0; k < n; ++k)
            for (int v = 0; v < 5; ++v) {
                m << (v == 0 ? 0 : 1);
                gap();
            }
    }
    m << 3u;
    gap();
    m << true;
    gap();
    m << children;
    gap();
}

static void Seeds(corvane::fuzz::Seeds& out) {
    for (bool sep : {false, true}) {
        CmemStream m;
        Node(m, sep, "root", 1, 2, false);
        Node(m, sep, "arm", 2, 1, false);
        Node(m, sep, "hand", 0.5, 0, false);
        Node(m, sep, "leg", -2, 0, false);
        out.add(sep ? "tree.sep" : "tree", corvane::fuzz::SeedOf(false, sep, m));
        CmemStream k;
        Node(k, sep, "keyed", 0, 0, true);
        out.add(sep ? "keys.sep" : "keys", corvane::fuzz::SeedOf(false, sep, k));
    }
}
CORVANE_FUZZ_SEEDS(Seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CmemStream s;
    corvane::fuzz::Form form;
    if (!corvane::fuzz::ReadForm(data, size, s, form)) return 0;
    bool sep = data[0] & 2;  // the scene's separators are not tied to the design file's form
    C3DScene scene;
    C3DNode root;
    try {
        if (!root.LoadKQ(s, scene, sep)) return 0;
    } catch (const IOException&) {
        return 0;
    }
    root.Translate(Pnt3(1, 0, 0));
    return 0;
}
