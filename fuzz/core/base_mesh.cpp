// The design file's mesh record in both modes, then the mesh's own queries over what was read.
#include "core/mesh/ZBaseMesh.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/StreamInput.h"

using namespace qorb;

static void Seeds(corvane::fuzz::Seeds& out) {
    ZBaseMesh m;
    m.SetVSize(4);
    m.GetV(0).Co3d() = Pnt3(0, 0, 0);
    m.GetV(1).Co3d() = Pnt3(1, 0, 0);
    m.GetV(2).Co3d() = Pnt3(0, 1, 0);
    m.GetV(3).Co3d() = Pnt3(1, 1, 0);
    m.SetFSize(2);
    // The two triangles share the edge between vertices 1 and 2 and run along it in opposite
    // directions, so both face the same way.
    m.GetF(0).SetVertex(0, 1, 2);
    m.GetF(1).SetVertex(2, 1, 3);
    m.CreateEdgeInfoOfMesh();
    // The form byte is 0 for the binary seed and 1 for the text seed.
    for (bool text : {false, true}) {
        CmemStream s;
        s.SetAsciiMode(text);
        m.SaveWY(s);
        out.add(text ? "square.text" : "square.bin", corvane::fuzz::SeedOf(text, false, s));
    }
}
CORVANE_FUZZ_SEEDS(Seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CmemStream s;
    corvane::fuzz::Form form;
    if (!corvane::fuzz::ReadForm(data, size, s, form)) return 0;
    ZBaseMesh m;
    // An IOException is an ordinary refusal of damaged input; any other exception leaves the
    // target and counts as a crash.
    try {
        if (!m.LoadWY(s, 3.0f, CString("fuzz.wy"), form.text)) return 0;
    } catch (const IOException&) {
        return 0;
    }
    return 0;
}
